// What kind of file system a path is on.
#pragma once
