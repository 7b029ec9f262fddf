// documentation/index.html: what the model is, its equations, every variable
// from the table, and how to use and build it.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "fmi/messages.h"
#include "model/variables.h"
#include "package_contents.h"
#include "shared/model_identity.h"
#include "units.h"

namespace hallblock::package {

// Builds the command as one line: the flags, the include folders, the output name, then the
// sources in the order of contents.sourceFiles. With the sources a.cpp and b.cpp and FMI 2.0 it
// ends in "-I. -o hallblock.so a.cpp b.cpp". The paths are relative to the sources folder, where
// the page tells the reader to run it.
std::string compileCommand(const PackageContents& contents) {
    // The library's own flags: no fused multiply-add, so the results match the
    // shipped binaries to the bit; no exceptions or type information and the
    // runtime libraries only where used, so the library needs the C library
    // alone; hidden symbols, so only the FMI functions are exported.
    std::string command = "g++ -std=c++17 -O2 -ffp-contract=off -fno-exceptions -fno-rtti -fPIC "
                          "-fvisibility=hidden -shared -static-libgcc -Wl,--as-needed "
                          "-DHALLBLOCK_BUILDING ";
    // The FMI 3.0 sources keep the folders of the project: the declarations
    // in include/, the library in src/.
    command += contents.fmiVersion == 3 ? "-Iinclude -Isrc" : "-I.";
    command += " -o hallblock.so";
    // Paths are joined by single spaces without quoting, so a path that contains a space would
    // reach the shell as two arguments.
    for (const std::string& file : contents.sourceFiles) {
        command += ' ' + file;
    }
    return command;
}

namespace {

// Gives the text of the "kind" column. Causality decides first; only a local variable leaves the
// switch, and its value reference then tells the state and its derivative from the rest. The
// result goes into the page unescaped, so new texts must be valid HTML.
const char* kindOf(const Variable& v) {
    switch (v.causality) {
    case Causality::parameter:
        // Any variability other than tunable is shown as fixed.
        return v.variability == Variability::tunable ? "parameter, tunable" : "parameter, fixed";
    case Causality::calculatedParameter:
        return "calculated parameter";
    case Causality::input:
        return "input";
    case Causality::output:
        return "output";
    case Causality::local:
        break;
    }
    if (v.valueReference == continuousState) {
        return "state";
    }
    if (v.valueReference == continuousStateDerivative) {
        return "derivative of the state";
    }
    return "local";
}

// The start value is shown only where it takes effect as written: for inputs and for variables
// whose initial is exact. For the others v.start is ignored and the cell says that the model
// calculates it.
std::string startOf(const Variable& v) {
    if (v.causality == Causality::input || v.initial == Initial::exact) {
        return decimal(v.start);
    }
    return "calculated";
}

// An HTML table of the given id and column headings, with a row for each
// entry; `cellsOf` gives an entry's cells, as HTML.
template <class Entries, class CellsOf>
std::string htmlTable(const char* id, std::initializer_list<const char*> headings,
                      const Entries& entries, CellsOf cellsOf) {
    // The id, the headings and the cells go in as they are, so escaping is the caller's task, done
    // in cellsOf. Nothing checks that a row has as many cells as there are headings; a table's two
    // lists must be changed together. With no entries the result is a heading row over an empty
    // body.
    std::string html = std::string("<table id=\"") + id + "\">\n<thead><tr>";
    for (const char* heading : headings) {
        html += std::string("<th>") + heading + "</th>";
    }
    html += "</tr></thead>\n<tbody>\n";
    for (const auto& entry : entries) {
        html += "<tr>";
        // The vector that cellsOf returns is a temporary; the range-based for keeps it alive until
        // the row is finished.
        for (const std::string& cell : cellsOf(entry)) {
            html += "<td>" + cell + "</td>";
        }
        html += "</tr>\n";
    }
    html += "</tbody>\n</table>\n";
    return html;
}

// One row for each entry of the model's variable table, in its order, with cells in the order of
// the headings. Name, unit and description are plain text and are escaped here, while kindOf and
// startOf already give text that is ready for the page.
std::string variableTable() {
    return htmlTable("variables", {"value reference", "name", "kind", "unit", "start", "meaning"},
                     variables, [](const Variable& v) {
                         return std::vector<std::string>{std::to_string(v.valueReference),
                                                         "<code>" + escaped(v.name) + "</code>",
                                                         kindOf(v),
                                                         escaped(v.unit),
                                                         startOf(v),
                                                         escaped(v.description)};
                     });
}

// Joins the binary folders as a phrase for the middle of a sentence. Platforms a, b and c give
// "binaries/a, binaries/b and binaries/c", each in code tags; two are joined by "and" alone, one
// has no separator, and none gives an empty string.
std::string platformList(const PackageContents& contents) {
    std::string list;
    for (std::size_t i = 0; i < contents.platforms.size(); ++i) {
        if (i > 0) {
            // The separator is chosen before the entry it precedes: with three platforms, i = 1
            // gets the comma and i = 2, the last, gets "and".
            list += i + 1 == contents.platforms.size() ? " and " : ", ";
        }
        list += "<code>binaries/" + escaped(contents.platforms[i].c_str()) + "</code>";
    }
    return list;
}

// Where this FMU behaves otherwise than the FMI 2.0 standard leads an
// importer to expect: the call, what the FMU does, what an importer should do.
// HTML.
struct ContractRow {
    const char* call;
    const char* does;
    const char* should;
};

// The cells are HTML already and contractTable does not escape them, so a literal ampersand or
// angle bracket has to be written as an entity. The figures are fixed text and must be kept in
// step with the library by hand. The 601 steps come from a clock that adds 0.01 from 0: an end of
// 5 + 1 = 6 needs 600 steps by division, and rounding leaves the clock just short of it, so one
// more is taken.
constexpr ContractRow contract[] = {
    {"<code>fmi2SetupExperiment</code>",
     "Ignores <code>startTime</code>: the model clock starts at 0, so the first "
     "<code>fmi2DoStep(t0, h)</code> integrates from 0 to t0 + h (601 integration steps for "
     "t0 = 5, h = 1).",
     "Start experiments at 0, or expect the first communication step to cover the time from 0 "
     "and the clock to run t0 ahead of the communication points."},
    {"<code>fmi2SetupExperiment</code>",
     "Writes the parameter defaults and <code>storedHeat</code> every time it is called: values "
     "written before it, as FMI 2.0 allows right after instantiation, are lost.",
     "Write parameters and start values between <code>fmi2EnterInitializationMode</code> and "
     "<code>fmi2ExitInitializationMode</code>."},
    {"<code>fmi2ExitInitializationMode</code>",
     "Starts the state from <code>storedHeat</code>, not from "
     "<code>initialRoomTemperature</code>; <code>initialHeat</code> is computed for reading "
     "only.",
     "When you change <code>floorArea</code>, <code>roomHeight</code>, "
     "<code>airHeatCapacity</code> or <code>initialRoomTemperature</code>, also write "
     "<code>storedHeat</code> = ((<code>airHeatCapacity</code> &times; <code>floorArea</code>) "
     "&times; <code>roomHeight</code>) &times; <code>initialRoomTemperature</code>, or the room "
     "starts at the wrong temperature."},
    {"<code>fmi2ExitInitializationMode</code>",
     "Copies <code>outdoorTemperatureDefault</code> over the input "
     "<code>outdoorTemperature</code>.",
     "Set the parameter <code>outdoorTemperatureDefault</code>, or write the input "
     "<code>outdoorTemperature</code> again after initialization."},
    {"<code>fmi2Reset</code>",
     "Runs initialization again: keeps the clock, the state, the parameters and the stop time, "
     "recomputes <code>initialHeat</code> and the derived values, and copies "
     "<code>baseTemperature</code> and <code>outdoorTemperatureDefault</code> again (an input "
     "written before is lost). FMI 2.0 expects a reset to the state after instantiation.",
     "To start a new run, free the instance and instantiate a new one."},
    {"<code>fmi2DoStep</code>",
     "Ends a communication step on the first clock value at or past the interval end: up to one "
     "integration step (0.01 s) past it, even for whole multiples of 0.01 s "
     "(<code>fmi2DoStep(c, 0, 0.1)</code> takes 11 steps, as ten additions of 0.01 stay below "
     "0.1). The outputs read after it belong to that later clock; the offset never grows beyond "
     "one step.",
     "Read the outputs of a communication point t as those of a time up to 0.01 s after t."},
    {"<code>fmi2SetReal</code> on an input between steps",
     "The new value first acts on the second of the four slopes of the next integration step; "
     "the output has no direct feedthrough.",
     "Expect an input to show in the output only after the next <code>fmi2DoStep</code>."},
    {"<code>fmi2GetStatus</code>, <code>fmi2GetRealStatus</code>, "
     "<code>fmi2GetIntegerStatus</code>, <code>fmi2GetBooleanStatus</code>, "
     "<code>fmi2GetStringStatus</code>; <code>fmi2DoStep</code>",
     "The first four answer <code>fmi2OK</code> and leave <code>*value</code> unchanged; "
     "<code>fmi2GetStringStatus</code> answers <code>fmi2Discard</code>. "
     "<code>fmi2DoStep</code> never answers <code>fmi2Discard</code> or "
     "<code>fmi2Pending</code>.",
     "Preset <code>*value</code> before asking, and take the status of <code>fmi2DoStep</code> "
     "as the whole answer."},
    {"the logger; <code>fmi2SetDebugLogging</code>; the calling sequence; strings",
     "The refusals of <code>fmi2DoStep</code> are logged with the name "
     "<code>hallblock</code> and a null environment, not the instance's name and environment, "
     "and some refusals of <code>fmi2Instantiate</code> pass a null environment (see the table "
     "of refusals below). <code>loggingOn</code> and <code>fmi2SetDebugLogging</code> change "
     "nothing. No call is refused for coming out of order. Strings are refused: "
     "<code>fmi2GetString</code> and <code>fmi2SetString</code> answer "
     "<code>fmi2Error</code>.",
     "With many instances, tell whose message it is by the call that returned "
     "<code>fmi2Error</code>, not by the logger's arguments. Keep to the FMI 2.0 calling "
     "sequence yourself."},
    {"every call that takes an instance",
     "Checks added where a call could do harm: a null instance is refused with "
     "<code>fmi2Error</code> (and <code>fmi2FreeInstance(NULL)</code> does nothing); so is a "
     "null array with a count above 0 and a value reference above 27, before any entry is read "
     "or written; <code>fmi2DoStep</code> refuses an infinite interval end, or one where "
     "adding the step no longer moves the clock, unless a stop time that the clock gets past "
     "ends the steps first.",
     "Pass the instance, arrays and value references of the model description; keep interval "
     "ends finite."},
};

// Passes the three texts of a row through unchanged, in the order of the headings.
std::string contractTable() {
    return htmlTable("contract", {"call", "what this FMU does", "what an importer should do"},
                     contract, [](const ContractRow& row) {
                         return std::vector<std::string>{row.call, row.does, row.should};
                     });
}

// A printf format as a C string literal shows it: a line feed as \n.
std::string formatText(const char* format) {
    // Only line feeds are rewritten; quotes, backslashes and tabs pass through as they are. The
    // result is still plain text, and refusalTable escapes it for HTML afterwards.
    std::string text;
    for (const char* p = format; *p != '\0'; ++p) {
        // One character becomes two, a backslash and an n, so that the message stays on one line
        // of its table cell and the reader sees where the format breaks the line.
        if (*p == '\n') {
            text += "\\n";
        } else {
            text += *p;
        }
    }
    return text;
}

// Returns HTML, so refusalTable must not escape it again, or the code tags would show up as text.
const char* environmentOf(const RefusalMessage& m) {
    return m.environment == LoggedEnvironment::null ? "null" : "<code>componentEnvironment</code>";
}

// Returns HTML like environmentOf. The switch has no default; each enumerator listed returns from
// its own case.
const char* nameOf(const RefusalMessage& m) {
    switch (m.name) {
    case LoggedName::questionMark:
        return "<code>\"?\"</code>";
    case LoggedName::instanceName:
        return "the <code>instanceName</code> argument";
    case LoggedName::modelName:
        return "<code>\"hallblock\"</code>";
    }
    // Reached only for a value without a case above. An enumerator added to LoggedName needs its
    // own case, or its rows show an empty cell.
    return "";
}

// One row for each refusal message the library declares, so the page and the messages come from
// the same table. Condition, format and arguments are plain text and are escaped here; the
// environment and name cells arrive as markup. The format first goes through formatText, which
// makes its line feeds visible.
std::string refusalTable() {
    return htmlTable("refusals",
                     {"call", "refused when", "environment", "instance name",
                      "message (printf format)", "arguments"},
                     refusalMessages, [](const RefusalMessage& m) {
                         return std::vector<std::string>{
                             std::string("<code>") + m.function + "</code>",
                             escaped(m.condition),
                             environmentOf(m),
                             nameOf(m),
                             "<code>" + escaped(formatText(m.format).c_str()) + "</code>",
                             escaped(m.arguments)};
                     });
}

// Lists the display units as a phrase for the sentence under the variable table, each with the
// unit it stands for and its offset. Entries are separated by commas, and an empty table gives an
// empty string.
std::string displayUnitList() {
    std::string list;
    for (const DisplayUnit& d : displayUnits) {
        // The conditional yields a bare character pointer, so the std::string next to it is what
        // makes the + a concatenation.
        list += (list.empty() ? "" : ", ") + std::string("<code>") + escaped(d.name) +
                "</code> for <code>" + escaped(d.unit) + "</code> (offset " + decimal(d.offset) +
                ")";
    }
    return list;
}

// Opens the html and body elements and leaves them open; documentation() closes them at its end.
// In a raw string, line breaks and quotes reach the page exactly as written here.
constexpr char head[] = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>hallblock: a heated room</title>
<style>
body { font-family: sans-serif; max-width: 60em; margin: 2em auto; line-height: 1.4; }
table { border-collapse: collapse; }
th, td { border: 1px solid #999; padding: 0.2em 0.5em; text-align: left; vertical-align: top; }
pre { background: #eee; padding: 0.5em; white-space: pre-wrap; }
</style>
</head>
<body>
<h1>hallblock: a heated room</h1>
)";

// The numbers for the start values are fixed text, so a changed default means working them out
// again. At rest the two flows cancel, which puts the room at (30 x outdoor + 40 x supply) / 70.
// With 278 K outdoors, a supply of 320 K at control 1 gives 21140 / 70 = 302 K, and 273 K at
// control 0 gives 275.142857 K. The time constant is C over the summed conductances, 302500 / (30
// + 40). The text ends inside the Variables section, so the variable table has to follow it
// directly.
constexpr char model[] = R"(<h2>The model</h2>
<p>One room: the heat stored in its air is the one state, and the room temperature is that
heat divided by the heat capacity of the air. Heat flows in through a heater whose supply
temperature follows a control signal, and out through a wall to the outdoors. The model
integrates its state with the classical fourth-order
Runge&ndash;Kutta method at a fixed step of 0.01 s, in as many steps as each communication
interval needs. Its output is the room temperature above a reference temperature.</p>

<h2>Equations</h2>
<p>With the heat capacity of the room air
<code>C = (airHeatCapacity &times; floorArea) &times; roomHeight</code>:</p>
<pre>
roomTemperature         = storedHeat / C
supplyTemperature       = referenceTemperature + supplyTemperatureSpan &times; controlSignal
wallHeatFlow            = (outdoorTemperature &minus; roomTemperature) / (wallFactorR / wallFactorG)
heaterHeatFlow          = (supplyTemperature &minus; roomTemperature) / (1 / (heaterFactorB &times; heaterFactorA))
d storedHeat / dt       = storedHeatRate = wallHeatFlow + heaterHeatFlow
roomTemperatureOutput   = roomTemperature &minus; referenceTemperature
</pre>
<p>The output is updated after every integration step. Initialization computes
<code>initialHeat = C &times; initialRoomTemperature</code> for the importer to read, and sets
<code>referenceTemperature</code> from <code>baseTemperature</code> and
<code>outdoorTemperature</code> from <code>outdoorTemperatureDefault</code>; the state is not
taken from <code>initialHeat</code> but starts from <code>storedHeat</code>.</p>
<p>With the start values, C is 302500 J/K, the wall conducts 30 W/K and the heater 40 W/K. The
room settles towards 302 K (29 K above the reference) with the control at 1 and towards about
275.142857 K with the control at 0, with a time constant of 302500 / 70 s, about 4321 s.</p>

<p><img src="trajectory.svg" width="660" height="350" alt="The room temperature over the
default experiment: from 290 K it falls towards about 275.14 K, with the heating off."></p>

<h2>Variables</h2>
<p>Every variable is a real. Temperatures are in kelvin; <code>roomTemperatureOutput</code> and
the other temperature differences are declared as relative quantities. Entry 27 of the value
table carries no meaning and is not declared.</p>
)";

// Used for FMI 2.0 alone; the FMI 3.0 page takes its text from usageFmi3. The order of the listed
// calls matters: fmi2SetupExperiment overwrites parameters and state with their start values, and
// leaving initialization overwrites the outdoor temperature. The text refers to the notes for
// importers as being below, so they must come after it.
constexpr char usage[] = R"(<h2>Using the model</h2>
<ol>
<li><code>fmi2Instantiate</code> for co-simulation, with the GUID of the model description.</li>
<li><code>fmi2SetupExperiment</code> writes the parameters and the state with their start
values, so write parameters after it, not before.</li>
<li><code>fmi2EnterInitializationMode</code>, then write parameters, the state and the
control signal.</li>
<li><code>fmi2ExitInitializationMode</code> computes the initial values. It copies
<code>outdoorTemperatureDefault</code> into <code>outdoorTemperature</code>: to start from
another outdoor temperature, set <code>outdoorTemperatureDefault</code> during initialization,
or write <code>outdoorTemperature</code> after this call.</li>
<li>Then write the inputs, call <code>fmi2DoStep</code> and read the output, as often as
needed.</li>
<li><code>fmi2Terminate</code> and <code>fmi2FreeInstance</code>.</li>
</ol>
<p>Any communication step size is accepted. The model covers an interval in whole integration
steps of 0.01 s and ends it on the first clock value at or past its end: up to one integration
step past it, even when the interval is a whole multiple of the step (see the notes for
importers below), and the next interval starts from there. An input written before
<code>fmi2DoStep</code> acts from the second stage of the first integration step on. With a stop
time set in <code>fmi2SetupExperiment</code>, <code>fmi2DoStep</code> refuses to go on once the
model clock has passed it, with <code>fmi2Error</code> and a message in the category
<code>error</code>.</p>
<p>The model does not save or restore its state, provides no directional derivatives, does not
interpolate inputs and provides no output derivatives. It takes all its memory from the
importer's callbacks, and any number of instances may live in one process.</p>
)";

} // namespace

// Assembles the page from top to bottom by appending to one string. Several texts point to a
// neighbour, such as "below" or a heading whose table comes next, so the order of the appends is
// part of the content. The FMI version selects the introduction, the usage section, the name given
// to the model's identifier and the include folders of the build command; the model text and the
// variable table are the same for both.
std::string documentation(const PackageContents& contents) {
    std::string html = head;
    html += contents.fmiVersion == 3
                ? "<p>This is the FMI 3.0 co-simulation archive of the model, "
                  "<code>hallblock-fmi3.fmu</code>; <code>hallblock.fmu</code> holds the same "
                  "model for FMI 2.0.</p>\n"
                : "<p>This is the FMI 2.0 co-simulation archive of the model, "
                  "<code>hallblock.fmu</code>; <code>hallblock-fmi3.fmu</code> holds the same "
                  "model for FMI 3.0.</p>\n";
    html += model;
    // Completes the Variables section that the model text has just opened.
    html += variableTable();
    html += "<p>Values written through FMI, and in input files for a master, are in the units "
            "the model description declares: kelvin for temperatures, not degrees Celsius. The "
            "model description declares the display unit " +
            displayUnitList() +
            " for the absolute temperatures, so that tools can show them in degrees Celsius; "
            "the temperature differences, relative quantities, are shown in kelvin.</p>\n";
    // The contract and refusal tables describe fmi2 calls, so they appear only on the FMI 2.0
    // page.
    if (contents.fmiVersion == 3) {
        html += usageFmi3();
    } else {
        html += usage;
        html += "<h2>For importers: where this FMU differs from what FMI 2.0 leads you to "
                "expect</h2>\n";
        // Placed before the refusals, because one of its rows sends the reader to the table of
        // refusals below.
        html += contractTable();
        html += "<h2>Refusals</h2>\n<p>Each refusal returns <code>fmi2Error</code> (null from "
                "<code>fmi2Instantiate</code>) and calls the importer's logger once, with status "
                "<code>fmi2Error</code> and category <code>error</code>, when the callbacks carry "
                "a logger; text from outside is only ever an argument of the message, never its "
                "format.</p>\n";
        html += refusalTable();
    }
    // The experiment's times, the platforms and the identifier are taken from the same constants
    // and contents as the package, so this paragraph needs no edit when they change. Both versions
    // show the same modelGuid and differ only in what they call it.
    html += "<p>The default experiment runs from " + decimal(defaultExperiment.startTime) +
            " s to " + decimal(defaultExperiment.stopTime) + " s with a communication step of " +
            decimal(defaultExperiment.stepSize) + " s. The archive carries the binaries in " +
            platformList(contents) +
            (contents.fmiVersion == 3 ? ", and the instantiation token <code>"
                                      : ", and the GUID <code>") +
            escaped(modelGuid) + "</code>.</p>\n";
    // FMI 2.0 names no folder for 64-bit ARM Linux; importers that look for
    // linux64 on every 64-bit Linux miss the one this archive carries.
    const bool arm = std::find(contents.platforms.begin(), contents.platforms.end(),
                               "aarch64-linux") != contents.platforms.end();
    // The FMI 3.0 page needs no such note, because that standard names the folder itself. Without
    // an ARM binary in the archive the note would describe a folder that is not there, so both
    // conditions must hold.
    if (contents.fmiVersion == 2 && arm) {
        html += "<p id=\"arm-importers\">FMI 2.0 names no platform folder for 64-bit ARM Linux, "
                "so this archive carries that binary in <code>binaries/aarch64-linux</code>, the "
                "folder FMI 3.0 names. Importers that look for <code>binaries/linux64</code> on "
                "every 64-bit Linux do not find it: on ARM, use them with "
                "<code>hallblock-fmi3.fmu</code>.</p>\n";
    }
    // The command is escaped as a whole, so that the pre element shows it character for character
    // and it can be copied into a shell.
    html += "<h2>Building from the sources</h2>\n<p>The folder <code>sources</code> holds "
            "everything the library needs. In that folder, on Linux, this command builds "
            "<code>hallblock.so</code>, which gives the same results as the binary in the "
            "archive, to the bit:</p>\n<pre id=\"compile-command\">" +
            escaped(compileCommand(contents).c_str()) + "</pre>\n";
    // Closes the body and html elements that head opened, so nothing may be appended after it.
    html += "</body>\n</html>\n";
    return html;
}

} // namespace hallblock::package
