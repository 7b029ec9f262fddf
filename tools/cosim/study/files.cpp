/*
 * Reads a study's files at rank 0, gives them to the other ranks, and condenses them with the
 * options into a text that shows whether two studies would give the same results. shareStudyFiles
 * comes first, and studyModelPath then turns the shared bytes into a path to open. The line or
 * lines from fmuFingerprint or systemFingerprint go into fingerprint as `model`, and changeOf
 * compares two finished texts. The broadcasts pair up by order alone, so the ranks must make the
 * same ones in the same sequence.
 */
#include "study/files.h"

#include <algorithm>
#include <fstream>

#include "base/numbers.h"
#include "study/hash.h"
#include "study/runs_table.h"

namespace cosim {

namespace fs = std::filesystem;

// A file that cannot be read counts as bad input here, so the Failure is thrown again as BadInput
// with its text kept.
std::string readStudyFile(const fs::path& file, const std::string& label) {
    try {
        return readFile(file, label);
    } catch (const Failure& failure) {
        throw BadInput(failure.what());
    }
}
// A bare name such as runs.csv gives an empty path, and joining a relative path to that leaves it
// as it was.
fs::path folderOf(const std::string& file) {
    return fs::path(file).parent_path();
}

namespace {

StudyFiles readStudyFiles(const Options& options) {
    StudyFiles files;
    files.runsText = readStudyFile(*options.runsFile, "--runs");
    Result<StudyTable> table = parseStudyCsv(files.runsText);
    if (!table) {
        throw BadInput(*options.runsFile + ": " + table.error());
    }
    // Paths are compared as text, so a.csv and ./a.csv are read as two inputs. The read comes
    // before both lists are complete, and inputTexts[i] always belongs to inputPaths[i].
    auto addInput = [&](const std::string& path, const std::string& label) {
        if (std::find(files.inputPaths.begin(), files.inputPaths.end(), path) ==
            files.inputPaths.end()) {
            files.inputTexts.push_back(readStudyFile(path, label));
            files.inputPaths.push_back(path);
        }
    };
    if (options.inputFile) {
        addInput(*options.inputFile, "--input-file");
    }
    const fs::path runsFolder = folderOf(*options.runsFile);
    for (const StudyRun& run : table->runs) {
        if (run.inputFile) {
            addInput((runsFolder / *run.inputFile).string(),
                     *options.runsFile + ": line " + std::to_string(run.line) + ": input-file");
        }
    }
    std::error_code error;
    const fs::file_status status = fs::status(options.fmu, error);
    // A missing model is a plain Failure, reported as kind 1 below, whereas an archive that exists
    // but cannot be read is BadInput, kind 2.
    if (error || !fs::exists(status)) {
        throw Failure(options.fmu + ": no such file or folder");
    }
    // A system description on disk names its files as it likes: it is
    // read where it is, as an unpacked FMU is.
    files.readAtEachRank = fs::is_directory(status) || fs::path(options.fmu).extension() == ".ssd";
    if (!files.readAtEachRank) {
        files.modelBytes = readStudyFile(options.fmu, options.fmu);
    }
    return files;
}

} // namespace

StudyFiles shareStudyFiles(const Options& options, Cluster& cluster) {
    StudyFiles files;
    std::string failure;
    std::string kind = "0";
    // A failure at rank 0 is held back until it has been broadcast. Thrown at once, it would leave
    // the other ranks waiting in their first broadcast.
    if (cluster.rank() == 0) {
        try {
            files = readStudyFiles(options);
        } catch (const BadInput& bad) {
            failure = bad.what();
            kind = "2";
        } catch (const Failure& other) {
            failure = other.what();
            kind = "1";
        }
    }
    if (cluster.size() > 1) {
        cluster.broadcast(kind);
        cluster.broadcast(failure);
    }
    if (kind == "2") {
        throw BadInput(failure);
    }
    if (kind == "1") {
        throw Failure(failure);
    }
    if (cluster.size() > 1) {
        // Only strings can be broadcast, so the flag and the count travel as text. What the other
        // ranks put in here is overwritten by rank 0's values.
        std::string folder = files.readAtEachRank ? "1" : "0";
        std::string count = std::to_string(files.inputPaths.size());
        cluster.broadcast(files.runsText);
        cluster.broadcast(folder);
        cluster.broadcast(files.modelBytes);
        cluster.broadcast(count);
        files.readAtEachRank = folder == "1";
        // The count has to arrive before the loop, because it fixes how many broadcasts follow:
        // two inputs make four, path and text in turn.
        const std::size_t inputs = std::stoul(count);
        files.inputPaths.resize(inputs);
        files.inputTexts.resize(inputs);
        for (std::size_t i = 0; i < inputs; ++i) {
            cluster.broadcast(files.inputPaths[i]);
            cluster.broadcast(files.inputTexts[i]);
        }
    }
    return files;
}

std::string studyModelPath(const Options& options, const StudyFiles& files, const Cluster& cluster,
                           const TemporaryFolder& temporary) {
    if (files.readAtEachRank || cluster.rank() == 0) {
        return options.fmu;
    }
    // The copy keeps the file's name and extension, and its path is good only as long as the
    // temporary folder exists.
    const fs::path copy = temporary.path() / fs::path(options.fmu).filename();
    std::ofstream out(copy, std::ios::binary);
    out.write(files.modelBytes.data(), static_cast<std::streamsize>(files.modelBytes.size()));
    // Closed before the test, so that an error that shows only when the last bytes are flushed is
    // caught as well.
    out.close();
    if (!out) {
        throw Failure("cannot write " + copy.string());
    }
    return copy.string();
}

namespace {

// The hash of the files of an unpacked FMU, in the order of their paths.
std::string folderHash(const fs::path& folder) {
    std::vector<fs::path> paths;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            paths.push_back(entry.path());
        }
    }
    // A directory is listed in no fixed order; without sorting, the same files could hash
    // differently.
    std::sort(paths.begin(), paths.end());
    Fnv1a64 hash;
    for (const fs::path& path : paths) {
        // Relative to the folder, so the same FMU unpacked elsewhere keeps its hash.
        const std::string relative = path.lexically_relative(folder).string();
        const std::string bytes = readStudyFile(path, "the FMU");
        // The zero bytes and the size mark where name and contents end: a.txt with 3 bytes adds
        // a.txt, a zero, 3, a zero and the bytes. Otherwise bytes could move from one file to the
        // next unnoticed.
        hash.add(relative).add(std::string(1, '\0')).add(std::to_string(bytes.size()));
        hash.add(std::string(1, '\0')).add(bytes);
    }
    return hex64(hash.value());
}

} // namespace

// An archive is hashed as its raw bytes and a folder by its files, so unpacking an FMU changes its
// line.
std::string fmuFingerprint(const StudyFiles& files, const OpenedFmu& fmu) {
    return "fmu " + (files.readAtEachRank ? folderHash(fmu.folder()) : hashText(files.modelBytes)) +
           "\n";
}

std::string systemFingerprint(const SystemPackage& package) {
    Fnv1a64 parameters;
    for (const ssp::LoadedFile& file : package.parameterFiles()) {
        // The size goes first so that text moved from one parameter file to the next changes the
        // hash. The order of the files counts, their names do not.
        parameters.add(std::to_string(file.text.size())).add(std::string(1, '\0')).add(file.text);
    }
    Fnv1a64 fmus;
    for (const std::string& fmu : package.documents().fmus) {
        const std::string hash =
            fs::is_directory(fmu) ? folderHash(fmu) : hashText(readStudyFile(fmu, "the FMU"));
        fmus.add(hash).add(std::string(1, '\0'));
    }
    return "description " + hashText(package.descriptionText()) + "\nparameters " +
           hex64(parameters.value()) + "\nfmus " + hex64(fmus.value()) + "\n";
}

// DIR/.study: what the results depend on. --jobs, the number of ranks and
// the logging options change no result and are left out.
std::string fingerprint(const Options& options, const StudyFiles& files, const std::string& model) {
    std::string optionText;
    auto add = [&](const std::string& name, const std::string& value) {
        // A zero byte ends both name and value, so that neither can run into what follows.
        optionText += name + '\0' + value + '\0';
    };
    auto time = [](const std::optional<double>& value) {
        // An option not given becomes "-", which keeps it apart from a given 0.
        return value ? formatReal(*value) : std::string("-");
    };
    add("--start-time", time(options.startTime));
    add("--stop-time", time(options.stopTime));
    add("--output-interval", time(options.outputInterval));
    // Only when given, so that the studies of earlier versions resume.
    if (options.communicationStep) {
        add("--communication-step", time(options.communicationStep));
    }
    // These too only when given.
    if (options.interfaceType) {
        add("--interface-type", *options.interfaceType);
    }
    for (const auto& [component, interface] : options.componentInterfaces) {
        add("--interface-type", component + '=' + interface);
    }
    if (options.solver) {
        add("--solver", *options.solver);
    }
    if (options.stepSize) {
        add("--step-size", time(options.stepSize));
    }
    if (options.tolerance) {
        add("--tolerance", time(options.tolerance));
    }
    if (options.variant) {
        add("--variant", *options.variant);
    }
    if (options.algorithm) {
        add("--algorithm", *options.algorithm);
    }
    for (const auto& [name, value] : options.startValues) {
        add("--start-value", name + '\0' + value);
    }
    for (const std::string& name : options.outputVariables) {
        add("--output-variable", name);
    }
    for (const std::string& statistic : options.summaryStatistics) {
        add("--summary", statistic);
    }
    Fnv1a64 inputs;
    // Only the contents count here; an input file renamed in the runs file shows up in the hash of
    // that file instead.
    for (const std::string& text : files.inputTexts) {
        inputs.add(std::to_string(text.size())).add(std::string(1, '\0')).add(text);
    }
    // `model` must end with a newline, since changeOf finds a part only at the start of a line.
    // The title line puts a newline before the model's first line too.
    return "cosim study\n" + model + "runs " + hashText(files.runsText) +
           "\n"
           "inputs " +
           hex64(inputs.value()) +
           "\n"
           "options " +
           hashText(optionText) + "\n";
}

// Names the first part in the table whose lines differ, even when several do. A part absent from
// both texts compares as equal.
std::string changeOf(const std::string& was, const std::string& now) {
    // The space after each key keeps "fmu " from matching the line that starts with "fmus ".
    const char* parts[][2] = {{"fmu ", "the FMU"},
                              {"description ", "the system description"},
                              {"parameters ", "a parameter file (.ssv, .ssm) of the system"},
                              {"fmus ", "an FMU of the system"},
                              {"runs ", "the runs file"},
                              {"inputs ", "an input file"},
                              {"options ", "the options that change results"}};
    for (const auto& part : parts) {
        const std::string key = part[0];
        auto line = [&](const std::string& text) {
            const std::size_t at = text.find(std::string("\n") + key);
            // The search for the end starts at `at + 1`, past the newline just matched: "cosim
            // study\nruns 12\n" gives "\nruns 12".
            return at == std::string::npos ? std::string()
                                           : text.substr(at, text.find('\n', at + 1) - at);
        };
        if (line(was) != line(now)) {
            return part[1];
        }
    }
    return "the study";
}

} // namespace cosim
