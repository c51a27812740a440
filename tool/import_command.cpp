// import: the ranking replaced by a JSON document in the form show --json
// prints, or by the CSV of show --csv.
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/text_stream.h"
#include "textfiles/name_text.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/game_files.h"
#include "tool/ranking_csv_import.h"
#include "tool/ranking_json_import.h"
#include "tool/words.h"

namespace {

// Lives inside the std::any that add_import_options fills and run_import reads back, so both must
// name exactly this type.
struct ImportOptions {
    std::string file;  // "-" for standard input
    std::string dir;
    bool dry_run = false;
    // At most one of the two flags is set, since the options exclude each other; with neither,
    // format_of goes by the document's first byte.
    bool csv = false;
    bool json = false;
};

// The context that travels through run_edit as a void pointer to replace_tables. It only refers to
// the imported ranking, so the owner in run_import must outlive the edit.
struct Import {
    const RankingState& imported;
    std::string file;  // as a line shows it; empty for standard input
    EditLog log;
};

// Takes the language anew on each call because log_line hands its lambda the language to write in,
// which need not be the one of the messages.
std::string source_text(Language language, const std::string& file) {
    return file.empty() ? std::string(translated(language, "standard input")) : file;
}

// Three zero counts get a sentence of their own; otherwise all three are shown, zeros included: 2
// added and 1 moved reads "added: 2, removed: 0, moved: 1".
void log_summary(EditLog& log, const std::string& file, const RankingChanges& counts) {
    if (counts.added + counts.removed + counts.moved == 0) {
        log_line(log, [&](Language l) {
            return say(l,
                       "imported {1}: it holds what rkg.s held; no entry was added, removed or "
                       "moved",
                       {source_text(l, file)});
        });
        return;
    }
    log_line(log, [&](Language l) {
        return say(l, "imported {1}: entries added: {2}, removed: {3}, moved: {4}",
                   {source_text(l, file), std::to_string(counts.added),
                    std::to_string(counts.removed), std::to_string(counts.moved)});
    });
}

// The edit itself, handed to run_edit. `context` must point to an Import, as the cast is
// unchecked.
bool replace_tables(RankingState& state, bool loaded, void* context) {
    auto& r = *static_cast<Import*>(context);
    // The single changes go to a log of their own: the summary needs their counts but has to stand
    // above them.
    EditLog changes;
    changes.language = r.log.language;
    // Must run before the tables are assigned below, while `state` still holds the old ranking to
    // compare with.
    RankingChanges counts = log_ranking_changes(changes, state, loaded, r.imported);
    log_summary(r.log, r.file, counts);
    if (!loaded)
        log_line(r.log, [&](Language l) {
            return std::string(
                translated(l,
                           "rkg.s held a file that does not load as a ranking: every entry "
                           "is new"));
        });
    // Both texts grow in the same order: summary, the note on an unloadable file, then the
    // changes. The English one is what the history note points to.
    r.log.lines += changes.lines;
    r.log.english += changes.english;
    // Only the two tables are replaced; anything else in `state` stays as it was.
    state.standard = r.imported.standard;
    state.non_standard = r.imported.non_standard;
    return true;
}

// Page is never imported; it exists so that run_import can refuse a web page with a message of its
// own.
enum class Format {
    Json,
    Csv,
    Page,
};

// By the first byte that is not a byte order mark or white space: a JSON
// document opens with "{" (or "[", which it must not), a page with "<";
// anything else is taken for CSV, whose header opens it.
Format format_of(const std::string& text, const ImportOptions& o) {
    std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // An empty or all-blank text finds nothing and yields '\0', which ends as CSV unless --json is
    // given. With a byte order mark, a line feed and "{", the search starts at 3 and finds the
    // brace at 4.
    std::size_t first = text.find_first_not_of(" \t\r\n", start);
    char c = first == std::string::npos ? '\0' : text[first];
    // Tested ahead of the flags, so a page is refused even with --csv or --json.
    if (c == '<') return Format::Page;
    if (o.json) return Format::Json;
    if (o.csv) return Format::Csv;
    return c == '{' || c == '[' ? Format::Json : Format::Csv;
}

// Reads `stream` to its end, or to one byte past kMaxImportSize: a larger
// document is known for one without being read whole.
bool read_at_most(std::FILE* stream, std::string& text) {
    char chunk[16 * 1024];
    std::size_t got = 0;
    do {
        // Cannot wrap below zero: `text` starts empty and the loop goes on only while it is within
        // the limit, so at least 1 byte is left to ask for. At exactly kMaxImportSize bytes that
        // one extra byte tells a full document from an oversized one.
        std::size_t left = kMaxImportSize + 1 - text.size();
        got = std::fread(chunk, 1, left < sizeof chunk ? left : sizeof chunk, stream);
        text.append(chunk, got);
    } while (got > 0 && text.size() <= kMaxImportSize);
    // fread returns 0 at the end and on failure alike; only ferror tells them apart.
    return std::ferror(stream) == 0;
}

// `shown` names the document in messages.
bool read_document(Language language, const std::string& file, const std::string& shown,
                   std::string& text, std::string& error) {
    bool read = false;
    if (file == "-") {
        read = read_at_most(stdin, text);
    } else {
        // Opened as the loaders open a file: never blocking, a regular file only.
        auto reader = std::make_unique<TextReader>();
        if (!text_reader_open(*reader, file.c_str())) {
            bool missing = reader->open_failure == OpenFailure::Missing;
            error =
                say(language,
                    missing ? to_translate("{1}: not found") : to_translate("{1}: cannot be read"),
                    {shown});
            return false;
        }
        read = read_at_most(reader->file, text);
        // Closed before the result is looked at, so a failed read releases the file too.
        text_reader_close(*reader);
    }
    if (!read) {
        error = say(language, "{1}: cannot be read", {shown});
        return false;
    }
    // Exactly kMaxImportSize bytes still pass; one more, the most read_at_most collects, is
    // refused.
    if (text.size() <= kMaxImportSize) return true;
    error = say(language,
                "{1}: larger than {2} bytes, more than the document of any ranking; nothing "
                "changed",
                {shown, std::to_string(kMaxImportSize)});
    return false;
}

// The ranking of `text`, or the lines that say why it is refused.
bool read_ranking(Language language, const std::string& text, Format format,
                  const std::string& source, RankingState& imported, ToolOutput& output) {
    std::vector<std::string> problems;
    if (format == Format::Csv) {
        if (ranking_from_csv(language, text, imported, problems)) return true;
        for (const std::string& problem : problems)
            output.err += source + ": " + problem + "\n";
    } else {
        if (ranking_from_json(language, text, imported, problems)) return true;
        for (const std::string& problem : problems)
            output.err += source + ":" + problem + "\n";
    }
    output.err += say(language, "import: {1} is refused; nothing changed", {source}) + "\n";
    return false;
}

}  // namespace

// rkg.s must be there, but it may be one that does not load.
int run_import(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const ImportOptions&>(options);
    Language language = output.language;
    std::string text;
    std::string error;
    // For display only: the file is opened by the untouched o.file, where "-" still means standard
    // input.
    std::string file = o.file == "-" ? "" : name_for_line(o.file.c_str(), 0);
    std::string source = source_text(language, file);
    if (!read_document(language, o.file, source, text, error)) {
        output.err += "import: " + error + "\n";
        return kExitRefused;
    }
    Format format = format_of(text, o);
    if (format == Format::Page) {
        output.err += say(language,
                          "import: {1} is a web page; import reads the JSON of show --json or the "
                          "CSV of show --csv; nothing changed",
                          {source}) +
                      "\n";
        return kExitRefused;
    }
    auto imported = new_ranking_state();
    // The whole document is parsed before run_edit starts, so a refused one never reaches the
    // stored ranking.
    if (!read_ranking(language, text, format, source, *imported, output)) return kExitRefused;
    Import import = {*imported, file, {}};
    import.log.language = language;
    // Takes the address of a text that is still empty and is filled during the edit, so `import`
    // must exist before the note and stay in place until run_edit returns.
    HistoryNote note =
        history_note(HistoryChange::Import, "ranking-tool import", &import.log.english);
    return run_edit(o.dir, o.dry_run, replace_tables, import.log, &import, note, output, true);
}

void add_import_options(CLI::App& command, std::any& options, Language language) {
    // The options bind to fields inside the std::any and are written at parsing, so `options` must
    // not be moved or refilled before then.
    auto& o = options.emplace<ImportOptions>();
    command
        .add_option("FILE", o.file,
                    translated(language, "The JSON document or the CSV, or - for standard input"))
        ->required();
    CLI::Option* csv = command.add_flag(
        "--csv", o.csv,
        translated(language, "FILE is the CSV of show --csv, whatever it starts with"));
    command
        .add_flag("--json", o.json,
                  translated(language, "FILE is the JSON of show --json, whatever it starts with"))
        ->excludes(csv);
    add_edit_arguments(command, o.dir, o.dry_run, language);
    command.description(translated(
        language,
        "Replace the ranking by FILE (- for standard input): the JSON of show --json or the CSV "
        "of show --csv, told apart by what it starts with"));
}
