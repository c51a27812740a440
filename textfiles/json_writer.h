// JSON text (RFC 8259) written into a buffer of fixed size, for the lines
// the programs append beside rkg.s: the library and the run hold no JSON
// library, and a line must never need the heap.
#pragma once

#include <cstddef>
#include <cstdint>

struct JsonOut {
    char* data;
    std::size_t capacity;
    std::size_t size;  // the bytes written so far, no NUL
    bool overflow;     // something did not fit: the text is cut and no JSON
};

JsonOut json_out(char* data, std::size_t capacity);

// An object or an array: json_open takes '{' or '[', json_close '}' or ']'.
// A comma goes in front of anything that follows a value or a key's value.
void json_open(JsonOut& out, char bracket);
void json_close(JsonOut& out, char bracket);

// "key": , the key written as json_string writes text.
void json_key(JsonOut& out, const char* key);

// A string of the NUL-terminated `text`: '"' and '\' escaped, every control
// character (U+0000 to U+001F, U+007F to U+009F) as \u00XX, so that a line
// never breaks and never drives a terminal; other valid UTF-8 as it is, and
// a byte that begins no valid UTF-8 as U+FFFD.
void json_string(JsonOut& out, const char* text);

void json_integer(JsonOut& out, std::int64_t value);
void json_bool(JsonOut& out, bool value);
