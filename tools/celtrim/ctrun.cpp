// The program: messages in order, exit statuses.
#include "celtrim.h"
#include "ctfile.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

// Runs the command line from first message to exit status: arguments are parsed, the source is
// read whole, the destination is opened, ctprocess makes the new bytes, and these are committed or
// dropped. The message stream is passed down from celtrimmain, which checks at the end that it
// could be written. Reading comes before opening the destination, so a source that cannot be read
// leaves the destination untouched. From there a single status decides between commit and abort,
// the closing message and the return value.
static const char banner[] =
    "K2 CHR Resizing Program - (c) 2000 K2 team\n"
    "==========================================\n";

static const char usage[] =
    "Usage: CELTRIM infile outfile arguments\n"
    "Arguments: [+|-][l|r|t|b][#]\n"
    "Ex. CELTRIM in.chr out.chr -l5 +t8\n"
    " (adds 8 lines to the top, takes 5 away\n"
    " from the left)\n";

static const char options[] =
    "Options:\n"
    " --move-hotspot  the hotspot moves with the pixels (clipped to the frame)\n"
    " --help          this text\n";

// The command line: the first two names that are no option are the
// files, the rest amounts; options begin with "--" ("--" alone ends them).
struct ctcmdline {
    const char* names[2] = {};
    int count = 0;
    ctamounts a;
    bool help = false;
    int bad = 0;  // invalid arguments, each reported
};

// Position decides before form: with "-l5 in.chr +t8", "-l5" and "in.chr" become the names and
// only "+t8" is parsed as an amount. An invalid argument does not stop the loop, so one run
// reports them all.
static ctcmdline parse(int argc, char** argv, FILE* out) {
    ctcmdline c;
    bool opts = true;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (opts && arg[0] == '-' && arg[1] == '-') {
            if (!strcmp(arg, "--")) {
                opts = false;
            } else if (!strcmp(arg, "--help")) {
                c.help = true;
            } else if (!strcmp(arg, "--move-hotspot")) {
                c.a.movehotspot = true;
            } else {
                fprintf(out, "%s : invalid argument.\n", arg);
                c.bad++;
            }
        } else if (c.count < 2) {
            c.names[c.count++] = arg;
        } else if (!ctparsearg(arg, &c.a)) {
            fprintf(out, "%s : invalid argument.\n", arg);
            c.bad++;
        }
    }
    return c;
}

static int run(int argc, char** argv, FILE* out) {
    fputs(banner, out);
    // Arguments are checked before anything is read or written.
    ctcmdline cmd = parse(argc, argv, out);
    // Help wins over invalid arguments and missing names, and returns CT_OK even after parse has
    // reported some.
    if (cmd.help) {
        fputs(usage, out);
        fputs(options, out);
        return CT_OK;
    }
    if (cmd.count < 2 || cmd.bad) {
        fputs(usage, out);
        return cmd.bad ? CT_BADARG : CT_USAGE;
    }
    const char *srcname = cmd.names[0], *dstname = cmd.names[1];
    const ctamounts& a = cmd.a;

    uint8_t* data = nullptr;
    size_t len = 0;
    int status = ctreadfile(srcname, &data, &len);
    if (status == CT_NOMEM) {
        fputs("Out of memory.\n", out);
        return CT_NOMEM;
    }
    if (status != CT_OK) {
        fprintf(out, "Unable to open %s. Aborting.\n", srcname);
        return CT_NOSOURCE;
    }
    fprintf(out, "Source: %s\n", srcname);

    ctoutfile dst;
    if (!ctoutopen(dstname, &dst)) {
        free(data);
        fprintf(out, "Unable to open %s. Aborting.\n", dstname);
        return CT_NODEST;
    }
    fprintf(out, "Destination: %s\n", dstname);

    fprintf(out, "Adding %" PRId64 " columns to the left.\n", a.ladd);
    fprintf(out, "Adding %" PRId64 " columns to the right.\n", a.radd);
    fprintf(out, "Adding %" PRId64 " rows to the top.\n", a.tadd);
    fprintf(out, "Adding %" PRId64 " rows to the bottom.\n", a.badd);
    fputs("Processing...\n", out);

    // A temporary file takes the stream while it is made, behind a header
    // written when the stream's length is known; anything else takes the
    // file in one go at the end.
    ctoutput res;
    ctsink sink;
    sink.ctx = &dst;
    // The result of the write is dropped here because a failure sticks to dst: later writes fail
    // too and ctoutcommit reports it.
    sink.put = [](void* ctx, const uint8_t* p, size_t n) { ctoutwritesoon(static_cast<ctoutfile*>(ctx), p, n); };
    const bool patchable = ctoutpatchable(&dst);
    // Holds the place of the header and stream length, so the stream pieces land right behind it.
    if (patchable) ctoutwrite(&dst, res.head, sizeof res.head);
    status = ctprocess(data, len, a, SIZE_MAX, &res, patchable ? &sink : nullptr);
    if (status == CT_OK) {
        if (patchable) {
            ctoutpatch(&dst, res.head, sizeof res.head, 0);
        } else {
            ctoutwrite(&dst, res.head, sizeof res.head);
            // Without a sink, ctprocess leaves the whole stream in res.stream; with one it is
            // already in the file and res.stream is null.
            ctoutwrite(&dst, res.stream, res.streamlen);
        }
        // The tail points into data, the source buffer, so data must stay allocated until this
        // write is done.
        ctoutwrite(&dst, res.tail, res.taillen);
        ctfreeoutput(&res);
        if (!ctoutcommit(&dst)) status = CT_WRITEFAIL;
    } else {
        // Part of the stream may already be in the temporary file, as when the source turns out to
        // end before its last pixel.
        ctoutabort(&dst);
    }
    free(data);

    char why[320];
    // Only a warning, on stderr: the file is already committed and the status stays CT_OK.
    if (status == CT_OK && !cteditorcanopen(res.head, why, sizeof why)) fprintf(stderr, "celtrim: warning: %s\n", why);
    switch (status) {
    case CT_OK: fputs("Done.\n", out); break;
    case CT_INVALID: fprintf(out, "%s is not a valid K2 CHR file.\n", srcname); break;
    case CT_BADSIZE: fputs(res.badheight ? "Invalid final CHR height.\n" : "Invalid final CHR width.\n", out); break;
    case CT_NOMEM: fputs("Out of memory.\n", out); break;
    case CT_WRITEFAIL: fprintf(out, "Unable to write %s. Aborting.\n", dstname); break;
    }
    return status;
}

int celtrimmain(int argc, char** argv, FILE* out) {
    int status = run(argc, argv, out);
    // Flushing brings out errors still hidden by buffering. An earlier failure keeps its own
    // status.
    if ((fflush(out) != 0 || ferror(out)) && status == CT_OK) {
        fputs("celtrim: the messages could not be written\n", stderr);
        status = CT_STDOUTFAIL;
    }
    return status;
}
