// Every field the two files are read by: one table that the formats, the
// fuzz targets and the messages about refused files share.
//
// A pattern is a literal key (maybe empty), then the value, then at most one
// terminator byte. Written out with the wildcard W that stands for the
// value, "NUMCATESTR=" W "&" is {"NUMCATESTR=", '&', Numeric}.
#pragma once

// The pieces of both files, for patterns and for refusals. The ranking file's
// scores have no pattern: they are read by the "%i" conversion.
enum class Field {
    File,              // the file itself: missing, or not openable
    StandardCount,     // "NUMCATESTR="
    StandardIndex,     // "REST"
    NonStandardCount,  // "NUMCATDESR="
    NonStandardIndex,  // "RDES"
    CategoryName,      // a ranking category's name, up to "$"
    PlayerName,        // an entry's player, up to "~"
    Score,             // an entry's score, after "~"
    LastScore,         // "__ultimaPuntuacion="
    Winner,            // "__ultimoGanador="
    GameType,          // "__tipoJuego="
    GameCategory,      // "__categoriaJuego="
};

enum class ScanMode {
    Numeric,  // the value ends at the first byte after its first that is no ASCII letter or digit
    Text,     // the value ends at the terminator
};

constexpr int kNoTerminator = -1;

struct FieldPattern {
    Field field;
    const char* key;  // the literal before the value; may be empty
    int terminator;   // the byte that ends the value, or kNoTerminator
    ScanMode mode;
};

constexpr FieldPattern kStandardCountPattern = {Field::StandardCount, "NUMCATESTR=", '&',
                                                ScanMode::Numeric};
constexpr FieldPattern kStandardIndexPattern = {Field::StandardIndex, "REST", kNoTerminator,
                                                ScanMode::Numeric};
constexpr FieldPattern kNonStandardCountPattern = {Field::NonStandardCount, "NUMCATDESR=", '&',
                                                   ScanMode::Numeric};
constexpr FieldPattern kNonStandardIndexPattern = {Field::NonStandardIndex, "RDES", kNoTerminator,
                                                   ScanMode::Numeric};
constexpr FieldPattern kCategoryNamePattern = {Field::CategoryName, "", '$', ScanMode::Text};
constexpr FieldPattern kPlayerNamePattern = {Field::PlayerName, "", '~', ScanMode::Text};
constexpr FieldPattern kLastScorePattern = {Field::LastScore, "__ultimaPuntuacion=", kNoTerminator,
                                            ScanMode::Numeric};
constexpr FieldPattern kWinnerPattern = {Field::Winner, "__ultimoGanador=", '&', ScanMode::Text};
constexpr FieldPattern kGameTypePattern = {Field::GameType, "__tipoJuego=", '&', ScanMode::Text};
constexpr FieldPattern kGameCategoryPattern = {Field::GameCategory, "__categoriaJuego=", '&',
                                               ScanMode::Text};

// All of them, in the order the two files use them.
constexpr FieldPattern kFieldPatterns[] = {
    kStandardCountPattern,    kStandardIndexPattern,    kCategoryNamePattern, kPlayerNamePattern,
    kNonStandardCountPattern, kNonStandardIndexPattern, kLastScorePattern,    kWinnerPattern,
    kGameTypePattern,         kGameCategoryPattern,
};
