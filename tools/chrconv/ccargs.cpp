// The command line of chrconv, through CLI11.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include "ccase.h"
#include "ccbatch.h"
#include "ccfiles.h"
#include "chrconv.h"

namespace {

// One row of the command table: the word typed on the command line and the usage text shown for
// it.
struct command {
    const char* name;
    const char* usage;
};

// Each subcommand registered in chrconvmain needs a row here under the same name: the help footers
// and the code after parsing rely on findcommand finding it.
const command commands[] = {
    {"png",
     "chrconv png IN.CHR OUT.png [--json FILE | --no-json] [--columns N] [--scale N] [--margin M] [--spacing S] "
     "[--palette FILE] [--opaque] [--script-frames] [--force]"},
    {"gif",
     "chrconv gif IN.CHR OUT.gif [--script left|right|up|down] [--scale N] [--palette FILE] [--opaque] "
     "[--exact-delays] [--force]"},
    {"chr",
     "chrconv chr IN.png OUT.CHR [--json FILE | --frame WxH [--frames N] [--margin M] [--spacing S]] "
     "[--base OLD.CHR] [--palette FILE] [--nearest] [--keep-indices] [--force]"},
    {"ase", "chrconv ase IN.CHR OUT.aseprite [--palette FILE] [--force]"},
    {"palette", "chrconv palette IN OUT (.pal, .gpl, .act, .hex, .png, .pcx)"},
    {"info", "chrconv info IN.CHR|IN.aseprite [--json]"},
};
// Second usage line of the four commands that take --out-dir; palette and info have no such
// option, so usage and the help footers leave it out for them.
const char batchusage[] = "chrconv png|gif|chr|ase [OPTIONS] --out-dir DIR IN...";

// Matches the whole name, case included, and gives null for anything else. The pointer is into the
// static table, so it stays valid for the whole run.
const command* findcommand(const char* name) {
    for (const command& c : commands)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

// A null c means that no command is known yet, which gives the general line with all the command
// names.
void usage(const command* c) {
    if (c) {
        std::fprintf(stderr, "usage: %s\n", c->usage);
        if (std::strcmp(c->name, "info") != 0 && std::strcmp(c->name, "palette") != 0)
            std::fprintf(stderr, "       %s\n", batchusage);
    } else {
        std::fprintf(stderr,
                     "usage: chrconv png|gif|chr|ase|palette|info ARGS... (chrconv --help; chrconv COMMAND --help)\n");
    }
}

// Prints the reason, then the usage lines, and returns the exit status, so a caller can report and
// leave in one return statement.
int usageerror(const command* c, const std::string& what) {
    std::fprintf(stderr, "chrconv: %s\n", what.c_str());
    usage(c);
    return ccusage;
}

// --frame WxH: two whole numbers from 1.
std::string parsecell(const std::string& v, int& w, int& h) {
    unsigned a = 0, b = 0;
    char x = 0, extra = 0;
    // The fourth conversion is there to catch trailing text: 16x32 fills three and passes, 16x32a
    // fills four and is refused. The isdigit test is needed because %u by itself accepts leading
    // spaces and a sign. On a refusal w and h are left as they were.
    if (std::sscanf(v.c_str(), "%u%c%u%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X') || a < 1 || b < 1 ||
        a > 65535 || b > 65535 || !std::isdigit(uint8_t(v[0])))
        return "--frame takes WxH, two whole numbers from 1 (16x32): " + v;
    w = int(a);
    h = int(b);
    return "";
}

// The inputs of a command beside the one it converts.
std::vector<std::string> sideinputs(const std::string& cmd, const pngopts& po, const gifopts& go, const chropts& co,
                                    const aseopts& ao) {
    std::vector<std::string> v;
    const std::string& pal = cmd == "png"   ? po.palette
                             : cmd == "gif" ? go.palette
                             : cmd == "ase" ? ao.palette
                                            : co.palette;
    if (!pal.empty()) v.push_back(pal);
    if (cmd == "chr" && !co.base.empty()) v.push_back(co.base);
    return v;
}

// Ends a run whose outputs ccrefusedout turned down. No usage lines follow, since the command line
// itself was well formed.
int refused(const std::string& why) {
    std::fprintf(stderr, "chrconv: %s\n", why.c_str());
    return ccinput;
}

// Runs a single job through ccrunone, which returns a status and takes msg to fill; the message
// goes to standard error only when the status is not 0. Batches go through ccbatch instead.
int runone(const std::function<void()>& job, const std::string& in) {
    std::string msg;
    int st = ccrunone(job, in, msg);
    if (st) std::fprintf(stderr, "chrconv: %s\n", msg.c_str());
    return st;
}

}  // namespace

// Works in stages: register the options, parse, check what CLI11 was not told to check, compare
// outputs with inputs, then run one job or a batch. CLI11 writes the option values straight into
// the locals declared here, and the jobs' lambdas capture them by reference, so they must outlive
// both the parse and the job. The result is the exit status.
int chrconvmain(int argc, char** argv) {
    // Looked up before parsing so that a parse error can still show the usage of the command
    // typed.
    const command* cmd = argc > 1 ? findcommand(argv[1]) : nullptr;
    if (argc < 2) return usageerror(nullptr, "no command");
    // A first word starting with a dash is left to CLI11, since it may be --help or --version.
    if (argc > 1 && argv[1][0] != '-' && !cmd) return usageerror(nullptr, std::string("unknown command ") + argv[1]);

    CLI::App app{
        "Moves a character between CHR files and PNG sprite sheets with JSON, and makes animated GIFs of "
        "its movement scripts.",
        "chrconv"};
    app.set_version_flag("--version", ccversion);
    // Exactly one subcommand per run. This lets the subcommands below share files, outdir and
    // force, and guarantees the entry that at(0) takes after the parse.
    app.require_subcommand(1, 1);
    app.footer(
        "Statuses: 0 done, 1 usage, 2 an input cannot be read or is not valid, 3 an output cannot be "
        "written, 4 the content is refused.");

    std::vector<std::string> files;
    std::string outdir;
    pngopts po;
    gifopts go;
    chropts co;
    aseopts ao;
    std::string script, cell;
    bool infojson = false;

    auto* png = app.add_subcommand("png", "CHR to an 8-bit indexed PNG sheet and, beside it, OUT.json");
    png->add_option("FILES", files, "IN.CHR OUT.png; with --out-dir, the inputs")->type_name("");
    auto* pjson = png->add_option("--json", po.json, "write the JSON to FILE")->type_name("FILE");
    auto* pnojson = png->add_flag("--no-json", po.nojson, "write no JSON");
    // Giving both is a parse error, so the code below never meets a JSON path together with
    // nojson.
    pjson->excludes(pnojson);
    png->add_option("--columns", po.columns, "frames in a row (default: the squarest sheet)")
        ->type_name("N")
        ->check(CLI::Range(1, 1024));
    png->add_option("--scale", po.scale, "repeat each pixel N x N (1 to 16)")->type_name("N")->check(CLI::Range(1, 16));
    png->add_option("--margin", po.margin, "empty pixels around the frames (0 to 4096)")
        ->type_name("M")
        ->check(CLI::Range(0, 4096));
    png->add_option("--spacing", po.spacing, "empty pixels between the frames (0 to 4096)")
        ->type_name("S")
        ->check(CLI::Range(0, 4096));
    png->add_option("--palette", po.palette,
                    "a raw 768-byte palette or a 256-colour PCX (default: the editor's palette here)")
        ->type_name("FILE");
    png->add_flag("--opaque", po.opaque, "index 0 is not transparent");
    png->add_flag("--script-frames", po.scriptframes,
                  "in the JSON, an entry for every script step and a frame tag over each script's entries");
    png->add_option("--out-dir", outdir, "convert each input to DIR/NAME.png and DIR/NAME.json")->type_name("DIR");
    bool force = false;
    const char* forcehelp = "write an output whose name says another format (never over an input)";
    png->add_flag("--force", force, forcehelp);

    auto* gif = app.add_subcommand("gif", "one movement script as an animated GIF, as the editor's preview plays it");
    gif->add_option("FILES", files, "IN.CHR OUT.gif; with --out-dir, the inputs")->type_name("");
    gif->add_option("--script", script, "the script (default: the first of them that shows a frame)")
        ->type_name("NAME")
        ->check(CLI::IsMember({"left", "right", "up", "down"}));
    gif->add_option("--scale", go.scale, "repeat each pixel N x N (1 to 16)")->type_name("N")->check(CLI::Range(1, 16));
    gif->add_option("--palette", go.palette, "as for png")->type_name("FILE");
    gif->add_flag("--opaque", go.opaque, "index 0 is not transparent");
    gif->add_flag("--exact-delays", go.exactdelays, "keep delays under 2 hundredths (else written as 2)");
    gif->add_option("--out-dir", outdir, "convert each input to DIR/NAME.gif")->type_name("DIR");
    gif->add_flag("--force", force, forcehelp);

    auto* chr = app.add_subcommand("chr", "a PNG sheet and its JSON (or a grid) to a K2 version-2 CHR file");
    chr->add_option("FILES", files, "IN.png (or IN.aseprite) OUT.CHR; with --out-dir, the inputs")->type_name("");
    auto* cjson =
        chr->add_option("--json", co.json, "the frames from FILE (default: IN.json beside the PNG)")->type_name("FILE");
    auto* cframe =
        chr->add_option("--frame", cell, "the frames from a grid of WxH cells, row by row")->type_name("WxH");
    auto* cframes = chr->add_option("--frames", co.frames, "the first N cells of the grid")
                        ->type_name("N")
                        ->check(CLI::Range(1, 1 << 30));
    auto* cmargin = chr->add_option("--margin", co.margin, "pixels around the grid's cells")
                        ->type_name("M")
                        ->check(CLI::Range(0, 65535));
    auto* cspacing = chr->add_option("--spacing", co.spacing, "pixels between the grid's cells")
                         ->type_name("S")
                         ->check(CLI::Range(0, 65535));
    // The grid options mean nothing without a cell size, and a grid replaces the JSON, so CLI11
    // rejects --margin, --spacing or --frames without --frame, and --json together with it.
    cmargin->needs(cframe);
    cspacing->needs(cframe);
    cjson->excludes(cframe);
    cframes->needs(cframe);
    chr->add_option("--base", co.base, "hotspot, idle frames and scripts from OLD.CHR when the JSON has none")
        ->type_name("OLD.CHR");
    chr->add_option("--palette", co.palette, "the palette colours are matched to (as for png)")->type_name("FILE");
    chr->add_flag("--nearest", co.nearest, "take the nearest palette colour for colours not in it");
    chr->add_flag("--keep-indices", co.keepindices,
                  "take an indexed sheet's indices as they are, whatever its own palette says");
    chr->add_option("--out-dir", outdir, "convert each input to DIR/NAME.CHR")->type_name("DIR");
    chr->add_flag("--force", force, forcehelp);

    auto* ase = app.add_subcommand(
        "ase", "CHR to an .aseprite sprite: its frames, a tagged run for each script, the hotspot as a slice");
    ase->add_option("FILES", files, "IN.CHR OUT.aseprite; with --out-dir, the inputs")->type_name("");
    ase->add_option("--palette", ao.palette, "as for png")->type_name("FILE");
    ase->add_option("--out-dir", outdir, "convert each input to DIR/NAME.aseprite")->type_name("DIR");
    ase->add_flag("--force", force, forcehelp);

    auto* pal = app.add_subcommand("palette", "a palette file in another format, chosen by OUT's extension");
    pal->add_option("FILES", files, "IN OUT")->type_name("");

    auto* info = app.add_subcommand("info", "the character in a few lines");
    info->add_option("FILES", files, "IN.CHR or IN.aseprite")->type_name("");
    info->add_flag("--json", infojson, "the JSON's meta.k2chr object, with width, height and frames");

    // Each command's help ends with its usage lines.
    for (CLI::App* sub : {png, gif, chr, ase, pal, info}) {
        const command* c = findcommand(sub->get_name().c_str());
        std::string foot = std::string("usage: ") + c->usage;
        if (sub != info && sub != pal) foot += std::string("\n       ") + batchusage;
        sub->footer(foot);
    }

    // The help and version exceptions derive from ParseError, so their handlers must come first;
    // otherwise --help would be reported as a usage error. app.exit prints the text and returns
    // its status.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return usageerror(cmd, e.what());
    }

    // Taken from the parser, as the lookup of argv[1] was only a guess made before the options
    // were read.
    cmd = findcommand(app.get_subcommands().at(0)->get_name().c_str());
    // From here on a nonzero co.cellw means that --frame was given; the code below tests it to
    // know whether a sheet needs a JSON.
    if (!cell.empty()) {
        std::string bad = parsecell(cell, co.cellw, co.cellh);
        if (!bad.empty()) return usageerror(cmd, bad);
    }
    // IsMember has already limited script to the four names. Without --script, go.script keeps its
    // default.
    if (!script.empty())
        for (int s = 0; s < 4; ++s)
            if (script == ccscriptnames[s]) go.script = s;

    const std::string name = cmd->name;
    if (name == "info") {
        if (files.size() != 1) return usageerror(cmd, "info takes one file");
        int st = runone([&] { cmdinfo(files[0], infojson, stdout); }, files[0]);
        // Output is buffered, so a full disk may show only at the flush, while ferror also catches
        // a write that failed earlier. errno is cleared first so that a value left from older work
        // is not printed as the reason.
        errno = 0;
        if (st == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
            std::fprintf(stderr, "chrconv: standard output: cannot be written%s%s\n", errno ? ": " : "",
                         errno ? ccerrno(errno).c_str() : "");
            return ccoutput;
        }
        return st;
    }
    if (name == "palette") {
        if (files.size() != 2) return usageerror(cmd, "palette takes an input and an output");
        // The output's own extension names its format: only sameness is checked.
        std::string why = ccrefusedout(name, {files[0]}, {{files[1], ""}}, false);
        if (!why.empty()) return refused(why);
        return runone([&] { cmdpalette(files[0], files[1]); }, files[0]);
    }
    if (files.empty()) return usageerror(cmd, name + " needs its files");
    const char* ext = ccwrites(name);
    // The palette and base files are inputs too, so they take part in the check that no output
    // lands on an input.
    std::vector<std::string> ins = sideinputs(name, po, go, co, ao);
    if (!outdir.empty()) {
        if (!po.json.empty() || !co.json.empty())
            return usageerror(cmd, "--json FILE names one file: with --out-dir each JSON is beside its sheet");
        // Standard input can be read only once and gives no name to build an output path from.
        for (const std::string& f : files)
            if (f == "-") return usageerror(cmd, "- (standard input) cannot be one of many inputs");
        // Given to ccbatch, with outs[i] belonging to files[i]. It gathers the files of the whole
        // batch before asking ccrefusedout, so the output of one input is also held against the
        // other inputs. For chr, converting a.png and b.png lists the palette and base, if named,
        // then a.png, its JSON, b.png and its JSON.
        auto check = [&](const std::vector<std::string>& outs) {
            std::vector<std::string> all = ins;
            std::vector<ccoutfile> written;
            for (size_t i = 0; i < files.size(); ++i) {
                all.push_back(files[i]);
                if (name == "chr" && !co.cellw && !ccisase(files[i])) all.push_back(ccsheetjsonpath(files[i], co));
                written.push_back({outs[i], ext});
                if (name == "png") written.push_back({ccsheetjsonpath(outs[i], po), ".json"});
            }
            return ccrefusedout(name, all, written, force);
        };
        using io = const std::string&;
        if (name == "png") return ccbatch(files, outdir, ".png", check, [&](io in, io out) { cmdpng(in, out, po); });
        if (name == "gif") return ccbatch(files, outdir, ".gif", check, [&](io in, io out) { cmdgif(in, out, go); });
        if (name == "ase")
            return ccbatch(files, outdir, ".aseprite", check, [&](io in, io out) { cmdase(in, out, ao); });
        // Only chr is left here: info and palette returned earlier, and the other three just
        // above.
        return ccbatch(files, outdir, ".CHR", check, [&](io in, io out) { cmdchr(in, out, co); });
    }
    if (files.size() != 2)
        return usageerror(cmd, name + " takes an input and an output" +
                                   (files.size() > 2 ? " (many inputs need --out-dir DIR)" : ""));
    const std::string &in = files[0], &out = files[1];
    ins.insert(ins.begin(), in);
    std::vector<ccoutfile> outs{{out, ext}};
    if (name == "png" && !po.nojson) {
        // With - as the output there is no file name to put the JSON beside.
        if (out == "-" && po.json.empty())
            return usageerror(cmd,
                              "the PNG goes to standard output: name its JSON with --json FILE, or give --no-json");
        outs.push_back({ccsheetjsonpath(out, po), ".json"});
    }
    // A grid or an .aseprite file needs no JSON for its frames. Any other sheet does, and that
    // JSON counts as an input even when its path is only implied.
    if (name == "chr" && !co.cellw && !ccisase(in)) {
        if (in == "-" && co.json.empty())
            return usageerror(cmd,
                              "the sheet comes from standard input: name its JSON with --json FILE, or cut a grid with "
                              "--frame WxH");
        if (in == "-" && co.json == "-") return usageerror(cmd, "standard input cannot be both the sheet and its JSON");
        ins.push_back(ccsheetjsonpath(in, co));
    }
    // Asked before the job starts, so a refusal comes before anything is written.
    std::string why = ccrefusedout(name, ins, outs, force);
    if (!why.empty()) return refused(why);
    if (name == "png") return runone([&] { cmdpng(in, out, po); }, in);
    if (name == "gif") return runone([&] { cmdgif(in, out, go); }, in);
    if (name == "ase") return runone([&] { cmdase(in, out, ao); }, in);
    return runone([&] { cmdchr(in, out, co); }, in);
}
