// Generator of large ZEL programs for timing zelscan.
//
// The program it writes checks clean: every name is declared, every
// parameter, local and global is used, every call matches its callee's
// parameters in number and type, every global a procedure uses is declared
// by exactly one procedure on every path of calls that reaches it, and every
// procedure is reached from MAIN:. Only keywords that all six machine
// families know are used, so the compatibility report lists all of them.
//
// Two source forms:
//   files   one procedure per file (MAIN.ZEL, P00001.ZEL, ...) named by the
//           list BENCH.OLL; run as  zelscan BENCH -rMAIN
//   module  PROC ... ENDP modules (MAIN.ZEL loads MOD001.ZEL, ... with
//           LOADM); run as  zelscan MAIN -idk -rMAIN
// Three shapes of the call structure:
//   tree    MAIN: calls the roots of subtrees of 1000 procedures (--block),
//           each a complete tree whose fan-out is the smallest that fits it
//           into 7 levels (--depth) unless --fanout is given
//   graph   the same tree, and every procedure below the first level gets
//           further callers from the level above (several paths to each);
//           where the graph adds a caller, the tree has the parent call again
//   chain   MAIN: calls the heads of chains of the given length
// Every source file includes the macro header BENCH.ZHI. Beside the sources
// the generator writes joined.c, the same text joined into one file, for
// timing C preprocessors on the same bytes.
//
// Globals: MAIN: declares GMAIN%, GTAB() and GNAME$, used everywhere; every
// procedure declares its own G<n>% and the level global LV<d>% that all
// procedures of its depth declare, and uses LV<d-1>% (each path holds
// exactly one procedure of each depth); in trees and chains it also uses its
// caller's G<n>% and that of its first-level ancestor or chain head.
//
// The output depends only on the arguments: the random choices come from a
// fixed-seed generator of our own, not from <random>, whose distributions
// differ between standard libraries.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int MAX_PROCEDURES = 99999;    // names P00001 to P99999
constexpr int MAX_MODULE_LINES = 30000;  // modules are filled up to here
constexpr int MAX_FILE_LINES = 32000;    // no generated file is longer
constexpr const char* HEADER_NAME = "BENCH.ZHI";
constexpr const char* LIST_NAME = "BENCH.OLL";
constexpr const char* JOINED_NAME = "joined.c";

// splitmix64: small, well mixed and identical on every platform.
struct Rng {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform enough in [0, n) for n far below 2^32.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

enum class Style { FILES, MODULE };
enum class Shape { TREE, GRAPH, CHAIN };

struct Options {
    Style style = Style::FILES;
    Shape shape = Shape::GRAPH;
    int procedures = 10000;
    int block = 1000;  // procedures per subtree of MAIN: (tree and graph)
    int fanout = 0;    // 0: the smallest that fits a block into `depth` levels
    int depth = 7;
    int callers = 2;
    int chain_length = 5000;
    std::uint64_t seed = 1;
    std::string out_dir;
};

// One procedure of the program; index 0 is MAIN:.
struct Proc {
    int level = 0;
    int parent = -1;  // the caller in the underlying tree or chain
    int anchor = -1;  // first-level ancestor (tree) or chain head (chain)
    std::vector<int> callers;
    std::vector<int> callees;  // in call order; a repeated call stands twice
    int repeats = 0;           // further calls from the parent (tree)
    std::string params;        // one of 'i', 'f', 's' per parameter
};

std::string proc_name(int index) {
    if (index == 0) {
        return "MAIN:";
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "P%05d:", index);
    return buffer;
}

std::string global_of(int index) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "G%05d%%", index);
    return buffer;
}

std::string level_global(int level) {
    return "LV" + std::to_string(level) + "%";
}

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr,
                 "gen_program: %s\n"
                 "usage: gen_program -o DIR [--style files|module] [--shape tree|graph|chain]\n"
                 "       [--procs N] [--block B] [--depth D] [--fanout F] [--callers K]\n"
                 "       [--chain-length L] [--seed S]\n",
                 why);
    std::exit(2);
}

int parse_int(const char* text, int low, int high, const char* what) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) {
        std::string why = std::string("bad ") + what + " '" + text + "'";
        usage(why.c_str());
    }
    return static_cast<int>(value);
}

Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) {
            usage(("missing value after " + arg).c_str());
        }
        const char* value = argv[++i];
        if (arg == "-o") {
            options.out_dir = value;
        } else if (arg == "--style") {
            std::string v = value;
            if (v == "files") {
                options.style = Style::FILES;
            } else if (v == "module") {
                options.style = Style::MODULE;
            } else {
                usage("style must be files or module");
            }
        } else if (arg == "--shape") {
            std::string v = value;
            if (v == "tree") {
                options.shape = Shape::TREE;
            } else if (v == "graph") {
                options.shape = Shape::GRAPH;
            } else if (v == "chain") {
                options.shape = Shape::CHAIN;
            } else {
                usage("shape must be tree, graph or chain");
            }
        } else if (arg == "--procs") {
            options.procedures = parse_int(value, 2, MAX_PROCEDURES + 1, "procedure count");
        } else if (arg == "--fanout") {
            options.fanout = parse_int(value, 1, 1000, "fan-out");
        } else if (arg == "--block") {
            options.block = parse_int(value, 1, MAX_PROCEDURES, "block size");
        } else if (arg == "--depth") {
            options.depth = parse_int(value, 1, 100, "depth");
        } else if (arg == "--callers") {
            options.callers = parse_int(value, 1, 16, "caller count");
        } else if (arg == "--chain-length") {
            options.chain_length = parse_int(value, 1, MAX_PROCEDURES, "chain length");
        } else if (arg == "--seed") {
            options.seed = static_cast<std::uint64_t>(parse_int(value, 0, 1 << 30, "seed"));
        } else {
            usage(("unknown argument " + arg).c_str());
        }
    }
    if (options.out_dir.empty()) {
        usage("no output folder given (-o DIR)");
    }
    if (options.fanout == 0) {
        // Blocks of one size and depth keep the call paths per procedure of
        // the graph the same at every program size (each level multiplies
        // them by the callers), so the times of two sizes compare linearly.
        for (options.fanout = 1;; ++options.fanout) {
            long long reach = 0;
            long long width = 1;
            for (int level = 1; level <= options.depth && reach < options.block; ++level) {
                reach += width;
                width *= options.fanout;
            }
            if (reach >= options.block) {
                break;
            }
        }
    }
    return options;
}

// Builds the call structure: levels, tree or chain parents, extra callers of
// the graph, and the parameter types of every procedure.
std::vector<Proc> build_structure(const Options& options, Rng& rng) {
    std::vector<Proc> procs(static_cast<std::size_t>(options.procedures));
    // Procedures of one block (subtree or chain) by level, for the graph's
    // further callers, which come from the same block.
    std::map<std::pair<int, int>, std::vector<int>> by_level;
    int block = options.shape == Shape::CHAIN ? options.chain_length : options.block;
    for (int i = 1; i < options.procedures; ++i) {
        Proc& p = procs[static_cast<std::size_t>(i)];
        int position = (i - 1) % block;
        p.anchor = i - position;
        if (position == 0) {
            p.parent = 0;
        } else if (options.shape == Shape::CHAIN) {
            p.parent = i - 1;
        } else {
            p.parent = p.anchor + (position - 1) / options.fanout;
        }
        p.level = procs[static_cast<std::size_t>(p.parent)].level + 1;
        by_level[{p.anchor, p.level}].push_back(i);
        p.callers.push_back(p.parent);
        int count = rng.below(4);
        static const char TYPES[] = {'i', 'f', 's'};
        for (int k = 0; k < count; ++k) {
            p.params.push_back(TYPES[rng.below(3)]);
        }
    }
    // The graph gives a procedure further callers from the level above; the
    // tree makes the same choices but has the parent call the procedure
    // again instead, so both have the same call statements and differ only
    // in their call paths.
    if (options.shape != Shape::CHAIN) {
        for (int i = 1; i < options.procedures; ++i) {
            Proc& p = procs[static_cast<std::size_t>(i)];
            if (p.level < 2) {
                continue;
            }
            const std::vector<int>& above = by_level[{p.anchor, p.level - 1}];
            int wanted = std::min(options.callers, static_cast<int>(above.size()));
            for (int tries = 0; static_cast<int>(p.callers.size()) < wanted && tries < 64;
                 ++tries) {
                int c = above[static_cast<std::size_t>(rng.below(static_cast<int>(above.size())))];
                if (std::find(p.callers.begin(), p.callers.end(), c) == p.callers.end()) {
                    p.callers.push_back(c);
                }
            }
            if (options.shape == Shape::TREE) {
                p.repeats = static_cast<int>(p.callers.size()) - 1;
                p.callers.resize(1);
            }
        }
    }
    for (int i = 1; i < options.procedures; ++i) {
        const Proc& p = procs[static_cast<std::size_t>(i)];
        for (int c : p.callers) {
            procs[static_cast<std::size_t>(c)].callees.push_back(i);
        }
        for (int k = 0; k < p.repeats; ++k) {
            procs[static_cast<std::size_t>(p.parent)].callees.push_back(i);
        }
    }
    for (Proc& p : procs) {
        std::sort(p.callees.begin(), p.callees.end());
    }
    return procs;
}

// Number of call paths from MAIN: to every procedure, summed: the lines of
// the calling-structure listing. Callers always have lower indexes.
std::uint64_t count_paths(const std::vector<Proc>& procs) {
    std::vector<std::uint64_t> paths(procs.size(), 0);
    paths[0] = 1;
    std::uint64_t total = 1;
    for (std::size_t i = 1; i < procs.size(); ++i) {
        for (int c : procs[i].callers) {
            paths[i] += paths[static_cast<std::size_t>(c)];
        }
        total += paths[i];
    }
    return total;
}

// An argument expression of exactly the given type, built from the caller's
// own names (locals X%, Y, S$ and the globals it can see).
std::string argument(char type, int caller, Rng& rng) {
    switch (type) {
        case 'i': {
            static const char* const CHOICES[] = {"X%", "TWICE(X%)", "ARR%(2)", "7", "GMAIN%"};
            int pick = rng.below(6);
            if (pick == 5) {
                // The caller's own global; MAIN: has none of that form.
                return caller == 0 ? std::string("GMAIN%+1") : global_of(caller);
            }
            return CHOICES[pick];
        }
        case 'f': {
            static const char* const CHOICES[] = {"Y", "Y+1", "2.5", "FLT(X%)", "GTAB(1)*HALF"};
            return CHOICES[rng.below(5)];
        }
        default: {
            static const char* const CHOICES[] = {"S$", "\"ABC\"", "LEFT$(S$,2)", "GNAME$"};
            return CHOICES[rng.below(4)];
        }
    }
}

std::string call_text(const std::vector<Proc>& procs, int caller, int callee, Rng& rng) {
    const Proc& c = procs[static_cast<std::size_t>(callee)];
    std::string text = proc_name(callee);
    if (!c.params.empty()) {
        text += "(";
        for (std::size_t k = 0; k < c.params.size(); ++k) {
            if (k > 0) {
                text += ",";
            }
            text += argument(c.params[k], caller, rng);
        }
        text += ")";
    }
    return text;
}

std::string param_name(std::size_t position, char type) {
    std::string name(1, static_cast<char>('A' + position));
    if (type == 'i') {
        name += "%";
    } else if (type == 's') {
        name += "$";
    }
    return name;
}

// Appends the lines of one procedure (header to the last statement; in
// module form PROC ... ENDP) to out and returns the number of lines.
int write_procedure(std::string& out, const std::vector<Proc>& procs, int index, bool proc_form,
                    const std::vector<std::string>& modules, Shape shape, Rng& rng) {
    const Proc& p = procs[static_cast<std::size_t>(index)];
    std::vector<std::string> lines;
    std::string header = proc_name(index);
    if (!p.params.empty()) {
        header += "(";
        for (std::size_t k = 0; k < p.params.size(); ++k) {
            if (k > 0) {
                header += ",";
            }
            header += param_name(k, p.params[k]);
        }
        header += ")";
    }
    lines.push_back(proc_form ? "PROC " + header : header);

    if (index == 0) {
        lines.push_back("LOCAL I%,T,X%,Y,S$(20),ARR%(4)");
        lines.push_back("GLOBAL GMAIN%,GTAB(10),GNAME$(16)");
        lines.push_back("REM starting procedure of the generated program");
        for (const std::string& module : modules) {
            lines.push_back("LOADM \"" + module + "\"");
        }
        lines.push_back("GMAIN%=LIMIT");
        lines.push_back("GNAME$=\"BENCH\"");
        lines.push_back("T=0.0");
        lines.push_back("I%=1");
        lines.push_back("WHILE I%<=10");
        lines.push_back("  GTAB(I%)=T*HALF");
        lines.push_back("  T=T+STEP");
        lines.push_back("  I%=I%+1");
        lines.push_back("ENDWH");
        lines.push_back("X%=TWICE(GMAIN%)");
        lines.push_back("Y=T+FLT(X%)");
        lines.push_back("S$=GNAME$");
        lines.push_back("ARR%(2)=X%");
    } else {
        lines.push_back("LOCAL X%,Y,S$(20),ARR%(4)");
        lines.push_back("GLOBAL " + global_of(index) + "," + level_global(p.level));
        lines.push_back("REM level " + std::to_string(p.level) + ", called by " +
                        std::to_string(p.callers.size()) + " procedure(s)");
        lines.push_back("X%=GMAIN%-LIMIT");
        lines.push_back("Y=HALF");
        lines.push_back("S$=\"" + proc_name(index).substr(0, 6) + "\"");
        for (std::size_t k = 0; k < p.params.size(); ++k) {
            std::string name = param_name(k, p.params[k]);
            if (p.params[k] == 'i') {
                lines.push_back("X%=X%+" + name);
            } else if (p.params[k] == 'f') {
                lines.push_back("Y=Y+" + name + "*HALF");
            } else {
                lines.push_back("S$=LEFT$(" + name + ",3)+S$");
            }
        }
        if (p.level >= 2) {
            lines.push_back("X%=X%+" + level_global(p.level - 1));
        }
        // The tree or chain parent is the only caller: its global is on
        // every path, and so is the first-level ancestor's. The graph uses
        // MAIN:'s in the same lines, the only ones on all of its paths.
        bool one_caller = shape != Shape::GRAPH;
        if (p.parent != 0) {
            lines.push_back("X%=X%+TWICE(" + (one_caller ? global_of(p.parent) : "GMAIN%") + ")");
        }
        if (p.anchor != index) {
            lines.push_back("ARR%(1)=" + (one_caller ? global_of(p.anchor) : "GMAIN%") + "-STEP");
        } else {
            lines.push_back("ARR%(1)=BIGSTEP");
        }
        lines.push_back("ARR%(2)=ARR%(1)*2");
        lines.push_back("REM adds up its arguments and the shared totals");
        lines.push_back("ARR%(3)=0");
        lines.push_back("DO");
        lines.push_back("  ARR%(3)=ARR%(3)+1");
        lines.push_back("UNTIL ARR%(3)>=STEP");
        lines.push_back("IF LEN(S$)>10");
        lines.push_back("  S$=LEFT$(S$,10)");
        lines.push_back("ENDIF");
        lines.push_back("Y=Y*HALF+ABS(Y-GTAB(3))");
        lines.push_back("GTAB(4)=GTAB(4)+Y");
        lines.push_back("IF X%>LIMIT");
        lines.push_back("  X%=X%-STEP");
        lines.push_back("ELSE");
        lines.push_back("  X%=X%+STEP");
        lines.push_back("ENDIF");
        lines.push_back("WHILE Y<LIMIT");
        lines.push_back("  Y=Y+GTAB(2)+1.5");
        lines.push_back("ENDWH");
        lines.push_back(global_of(index) + "=X%+ARR%(2)");
        lines.push_back(level_global(p.level) + "=" + global_of(index));
    }
    for (int callee : p.callees) {
        std::string call = call_text(procs, index, callee, rng);
        if (rng.below(3) == 0) {
            lines.push_back("Y=Y+" + call);
        } else {
            lines.push_back(call);
        }
    }
    if (index == 0) {
        lines.push_back("PRINT GNAME$,T,I%,Y,S$,ARR%(2)");
    } else {
        lines.push_back("PRINT S$;Y;" + global_of(index));
        lines.push_back("RETURN Y");
    }
    if (proc_form) {
        lines.push_back("ENDP");
        lines.push_back("");
    }
    for (const std::string& line : lines) {
        out += line;
        out += '\n';
    }
    return static_cast<int>(lines.size());
}

std::string header_text() {
    return "REM shared constants and helpers of the generated program\n"
           "#define LIMIT 100\n"
           "#define STEP 3\n"
           "#define HALF 0.5\n"
           "#define TWICE(v) ((v)*2)\n"
           "#if LIMIT > 50\n"
           "#define BIGSTEP STEP*4\n"
           "#else\n"
           "#define BIGSTEP STEP\n"
           "#endif\n";
}

struct Output {
    std::string dir;
    std::ofstream joined;
    std::uint64_t bytes = 0;
    std::int64_t lines = 0;
    int files = 0;
    int longest_file = 0;

    // Writes one source file and appends it to the joined text.
    void source(const std::string& name, const std::string& text, int line_count) {
        write(name, text);
        joined << text;
        bytes += text.size();
        lines += line_count;
        ++files;
        longest_file = std::max(longest_file, line_count);
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream file(dir + "/" + name, std::ios::binary);
        file << text;
        if (!file) {
            std::fprintf(stderr, "gen_program: cannot write %s/%s\n", dir.c_str(), name.c_str());
            std::exit(2);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    Options options = parse_options(argc, argv);
    Rng rng{options.seed * 0x2545F4914F6CDD1DULL + 12345};
    std::vector<Proc> procs = build_structure(options, rng);

    Output out;
    out.dir = options.out_dir;
    out.joined.open(out.dir + "/" + JOINED_NAME, std::ios::binary);
    if (!out.joined) {
        std::fprintf(stderr, "gen_program: cannot write into %s\n", out.dir.c_str());
        return 2;
    }
    out.write(HEADER_NAME, header_text());
    const std::string include_line = std::string("#include \"") + HEADER_NAME + "\"\n";
    std::string command;

    if (options.style == Style::FILES) {
        std::string list = "REM one procedure per file\n";
        for (int i = 0; i < options.procedures; ++i) {
            std::string name = i == 0 ? "MAIN" : proc_name(i).substr(0, 6);
            std::string text = include_line;
            int count = 1 + write_procedure(text, procs, i, false, {}, options.shape, rng);
            out.source(name + ".ZEL", text, count);
            list += name + ".ZEL\n";
        }
        out.write(LIST_NAME, list);
        command = "zelscan BENCH -rMAIN";
    } else {
        // Fill modules up to the line limit; MAIN.ZEL holds only MAIN:,
        // which loads them all, so its text is written last.
        std::vector<std::string> modules;
        std::string text;
        int count = 0;
        auto flush = [&]() {
            char name[16];
            std::snprintf(name, sizeof name, "MOD%03d", static_cast<int>(modules.size()) + 1);
            modules.push_back(name);
            out.write(std::string(name) + ".ZEL", text);
            out.lines += count;
            out.bytes += text.size();
            ++out.files;
            out.longest_file = std::max(out.longest_file, count);
        };
        std::vector<std::string> module_texts;
        for (int i = 1; i < options.procedures; ++i) {
            std::string one;
            int lines = write_procedure(one, procs, i, true, {}, options.shape, rng);
            if (count > 0 && count + lines > MAX_MODULE_LINES) {
                flush();
                module_texts.push_back(text);
                text.clear();
                count = 0;
            }
            if (count == 0) {
                text = include_line;
                count = 1;
            }
            text += one;
            count += lines;
        }
        if (count > 0) {
            flush();
            module_texts.push_back(text);
        }
        std::string main_text = include_line;
        main_text += "APP BENCH\n  TYPE 0\nENDA\n";
        int main_lines =
            4 + write_procedure(main_text, procs, 0, true, modules, options.shape, rng);
        out.write("MAIN.ZEL", main_text);
        out.joined << main_text;
        for (const std::string& t : module_texts) {
            out.joined << t;
        }
        out.lines += main_lines;
        out.bytes += main_text.size();
        ++out.files;
        out.longest_file = std::max(out.longest_file, main_lines);
        command = "zelscan MAIN -idk -rMAIN";
    }
    out.joined.close();

    if (out.longest_file > MAX_FILE_LINES) {
        // Only a procedure with tens of thousands of callees gets there
        // (MAIN: with a tiny --block, or a huge --fanout).
        std::fprintf(stderr,
                     "gen_program: a file has %d lines, more than %d; use a larger --block\n",
                     out.longest_file, MAX_FILE_LINES);
        return 2;
    }
    int levels = 0;
    for (const Proc& p : procs) {
        levels = std::max(levels, p.level);
    }
    std::printf("command=%s\n", command.c_str());
    std::printf("procedures=%d\n", options.procedures);
    std::printf("files=%d\n", out.files);
    std::printf("lines=%lld\n", static_cast<long long>(out.lines));
    std::printf("longest_file=%d\n", out.longest_file);
    std::printf("bytes=%llu\n", static_cast<unsigned long long>(out.bytes));
    std::printf("depth=%d\n", levels);
    std::printf("paths=%llu\n", static_cast<unsigned long long>(count_paths(procs)));
    std::printf("joined=%s\n", JOINED_NAME);
    return 0;
}
