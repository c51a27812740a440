// import: the ranking replaced by a JSON document in the form show --json
// prints.
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/text_stream.h"
#include "textfiles/name_text.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/game_files.h"
#include "tool/ranking_json_import.h"
#include "tool/words.h"

namespace {

struct ImportOptions {
    std::string file;  // "-" for standard input
    std::string dir;
    bool dry_run = false;
};

struct Import {
    const RankingState& imported;
    std::string source;
    EditLog log;
};

bool replace_tables(RankingState& state, bool loaded, void* context) {
    auto& r = *static_cast<Import*>(context);
    r.log.lines += "imported " + r.source + ": " + ranking_counts_text(r.imported) +
                   "; before: " + held_ranking_text(state, loaded) + "\n";
    state.standard = r.imported.standard;
    state.non_standard = r.imported.non_standard;
    return true;
}

// Reads `stream` to its end, or to one byte past kMaxImportSize: a larger
// document is known for one without being read whole.
bool read_at_most(std::FILE* stream, std::string& text) {
    char chunk[16 * 1024];
    std::size_t got = 0;
    do {
        std::size_t left = kMaxImportSize + 1 - text.size();
        got = std::fread(chunk, 1, left < sizeof chunk ? left : sizeof chunk, stream);
        text.append(chunk, got);
    } while (got > 0 && text.size() <= kMaxImportSize);
    return std::ferror(stream) == 0;
}

// `shown` names the document in messages.
bool read_document(const std::string& file, const std::string& shown, std::string& text,
                   std::string& error) {
    bool read = false;
    if (file == "-") {
        read = read_at_most(stdin, text);
    } else {
        // Opened as the loaders open a file: never blocking, a regular file only.
        auto reader = std::make_unique<TextReader>();
        if (!text_reader_open(*reader, file.c_str())) {
            bool missing = reader->open_failure == OpenFailure::Missing;
            error = shown + (missing ? ": not found" : ": cannot be read");
            return false;
        }
        read = read_at_most(reader->file, text);
        text_reader_close(*reader);
    }
    if (!read) {
        error = shown + ": cannot be read";
        return false;
    }
    if (text.size() <= kMaxImportSize) return true;
    error = shown + ": larger than " + std::to_string(kMaxImportSize) +
            " bytes, more than the document of any ranking; nothing changed";
    return false;
}

}  // namespace

// rkg.s must be there, but it may be one that does not load.
int run_import(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const ImportOptions&>(options);
    std::string text;
    std::string error;
    std::string source = o.file == "-" ? "standard input" : name_for_line(o.file.c_str(), 0);
    if (!read_document(o.file, source, text, error)) {
        output.err += "import: " + error + "\n";
        return kExitRefused;
    }
    auto imported = new_ranking_state();
    std::vector<std::string> problems;
    if (!ranking_from_json(text, *imported, problems)) {
        for (const std::string& problem : problems)
            output.err += source + ":" + problem + "\n";
        output.err += "import: " + source + " is refused; nothing changed\n";
        return kExitRefused;
    }
    Import import = {*imported, source, {}};
    HistoryNote note =
        history_note(HistoryChange::Import, "ranking-tool import", &import.log.lines);
    return run_edit(o.dir, o.dry_run, replace_tables, import.log, &import, note, output, true);
}

void add_import_options(CLI::App& command, std::any& options, Language language) {
    auto& o = options.emplace<ImportOptions>();
    command.add_option("FILE", o.file, "The JSON document, or - for standard input")->required();
    add_edit_arguments(command, o.dir, o.dry_run);
    command.description(translated(
        language,
        "Replace the ranking by FILE (- for standard input), a JSON document as show --json "
        "prints it"));
}
