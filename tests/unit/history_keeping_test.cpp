// The history kept by the writers of rkg.s, through the fault table.
#include "app/history.h"

#include <gtest/gtest.h>
