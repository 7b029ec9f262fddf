#include "output/plot.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

#include "base/failure.h"

extern char** environ;

namespace cosim {

namespace fs = std::filesystem;

namespace {

const char* installHint = "gnuplot is not installed; install it with: apt-get install gnuplot-nox";

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
    while (true) {
        const std::size_t end = std::min(folders.find(':'), folders.size());
        // An empty entry of PATH stands for the current folder.
        const std::string folder(end == 0 ? std::string_view(".") : folders.substr(0, end));
        if (access((fs::path(folder) / program).c_str(), X_OK) == 0) {
            return true;
        }
        if (end >= folders.size()) {
            return false;
        }
        folders.remove_prefix(end + 1);
    }
}

// A gnuplot string in single quotes, in which only the quote itself needs
// escaping (by doubling); a line break cannot appear in one at all.
std::string quoted(const std::string& text) {
    if (text.find_first_of("\r\n") != std::string::npos) {
        throw Failure("cannot plot with a line break in the name '" + text + "'");
    }
    std::string result = "'";
    for (char c : text) {
        result += c;
        if (c == '\'') {
            result += '\'';
        }
    }
    return result + "'";
}

void runGnuplot(const fs::path& script, const std::string& png);

} // namespace

void requireGnuplot() {
    if (!onPath("gnuplot")) {
        throw Failure(std::string("--plot: ") + installHint);
    }
}

namespace {

// Writes the gnuplot script of `panels` plots, one above the other, into
// `folder` and has gnuplot draw it into `png`. `axes` sets the range and the
// offsets of the axes; `panel` writes the labels and the plot of one panel.
template <class Panel>
void drawPanels(const fs::path& folder, const std::string& png, std::size_t panels,
                const char* axes, Panel panel) {
    const int height = 220;
    const fs::path script = folder / "plot.gp";
    {
        std::ofstream out(script);
        out << "set terminal pngcairo noenhanced size 1000,"
            << 60 + height * static_cast<int>(panels) << " font ',10'\n"
            << "set output " << quoted(png) << "\n"
            << "set datafile separator ','\n"
            << "set grid\nset key off\nset lmargin 12\n"
            << axes << "set multiplot layout " << panels << ",1\n";
        for (std::size_t i = 0; i < panels; ++i) {
            panel(out, i);
        }
        out << "unset multiplot\n";
        if (!out) {
            throw Failure("cannot write the plot script " + script.string());
        }
    }
    runGnuplot(script, png);
}

} // namespace

void drawPlot(const fs::path& data, const std::vector<Variable>& variables, const std::string& png,
              const fs::path& folder) {
    const char* axes = "set autoscale xfix\nset offsets 0, 0, graph 0.05, graph 0.05\n";
    drawPanels(folder, png, variables.size(), axes, [&](std::ofstream& out, std::size_t i) {
        const Variable& variable = variables[i];
        const std::string label =
            variable.unit.empty() ? variable.name : variable.name + " [" + variable.unit + "]";
        out << "set ylabel " << quoted(label) << "\n";
        if (i + 1 == variables.size()) {
            out << "set xlabel 'time'\n";
        }
        // A discrete value holds from its point to the next; continuous
        // ones, inputs included, which the run interpolates, are lines.
        const bool held =
            variable.variability != Variability::continuous || !isFloat(variable.type);
        out << "plot " << quoted(data.string()) << " using 1:" << i + 2 << " with "
            << (held ? "steps" : "lines") << " linewidth 1.5\n";
    });
}

void drawFinalValues(const fs::path& data, const std::string& xName,
                     const std::vector<Variable>& variables, const std::string& png,
                     const fs::path& folder) {
    const char* axes = "set offsets graph 0.03, graph 0.03, graph 0.05, graph 0.05\n";
    drawPanels(folder, png, variables.size(), axes, [&](std::ofstream& out, std::size_t i) {
        const Variable& variable = variables[i];
        const std::string label =
            "final " + variable.name + (variable.unit.empty() ? "" : " [" + variable.unit + "]");
        out << "set ylabel " << quoted(label) << "\n";
        if (i + 1 == variables.size()) {
            out << "set xlabel " << quoted(xName) << "\n";
        }
        out << "plot " << quoted(data.string()) << " using 1:" << i + 2
            << " with points pointtype 7 pointsize 0.6\n";
    });
}

namespace {

void runGnuplot(const fs::path& script, const std::string& png) {
    // Opened here first so that an unwritable target is reported as such;
    // gnuplot itself would fall back to writing the image to standard output.
    if (!std::ofstream(png, std::ios::binary)) {
        throw Failure("--plot: cannot write " + png + ": " + std::strerror(errno));
    }
    const std::string program = "gnuplot";
    const std::string scriptPath = script.string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(scriptPath.c_str()),
                    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw Failure(std::string("cannot run gnuplot: ") + std::strerror(spawned) + "; " +
                      installHint);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw Failure(std::string("waiting for gnuplot: ") + std::strerror(errno));
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw Failure("gnuplot could not draw " + png);
    }
}

} // namespace

PlotSink::PlotSink(std::string png, fs::path folder)
    : png_(std::move(png)), folder_(std::move(folder)) {}

PlotSink::~PlotSink() = default;

void PlotSink::header(const std::vector<Variable>& columns) {
    columns_ = columns;
    data_ = std::make_unique<CsvSink>((folder_ / "plot.csv").string(), false);
    data_->header(columns);
}

void PlotSink::row(double time, const OutputValues& values) {
    data_->row(time, values);
}

void PlotSink::finish() {
    data_->finish();
    data_.reset();
    drawPlot(folder_ / "plot.csv", columns_, png_, folder_);
}

} // namespace cosim
