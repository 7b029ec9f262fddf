// documentation/index.html: what the model is, its equations, every variable
// from the table, and how to use and build it.
#include "fmi/model_identity.h"
#include "model/variables.h"
#include "package_contents.h"

namespace hallblock::package {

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
    for (const std::string& file : contents.sourceFiles) {
        command += ' ' + file;
    }
    return command;
}

namespace {

const char* kindOf(const Variable& v) {
    switch (v.causality) {
    case Causality::parameter:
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

std::string startOf(const Variable& v) {
    if (v.causality == Causality::input || v.initial == Initial::exact) {
        return decimal(v.start);
    }
    return "calculated";
}

std::string variableTable() {
    std::string html = "<table>\n<thead><tr><th>value reference</th><th>name</th><th>kind</th>"
                       "<th>unit</th><th>start</th><th>meaning</th></tr></thead>\n<tbody>\n";
    for (const Variable& v : variables) {
        html += "<tr><td>" + std::to_string(v.valueReference) + "</td><td><code>" +
                escaped(v.name) + "</code></td><td>" + kindOf(v) + "</td><td>" + escaped(v.unit) +
                "</td><td>" + startOf(v) + "</td><td>" + escaped(v.description) + "</td></tr>\n";
    }
    html += "</tbody>\n</table>\n";
    return html;
}

std::string platformList(const PackageContents& contents) {
    std::string list;
    for (std::size_t i = 0; i < contents.platforms.size(); ++i) {
        if (i > 0) {
            list += i + 1 == contents.platforms.size() ? " and " : ", ";
        }
        list += "<code>binaries/" + escaped(contents.platforms[i].c_str()) + "</code>";
    }
    return list;
}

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

<h2>Variables</h2>
<p>Every variable is a real. Temperatures are in kelvin; <code>roomTemperatureOutput</code> and
the other temperature differences are declared as relative quantities. Entry 27 of the value
table carries no meaning and is not declared.</p>
)";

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
steps of 0.01 s: when an interval is not a multiple of that step, the model runs up to one
integration step past its end, and the next interval starts from there. An input written before
<code>fmi2DoStep</code> acts from the second stage of the first integration step on. With a stop
time set in <code>fmi2SetupExperiment</code>, <code>fmi2DoStep</code> refuses to go on once the
model clock has passed it, with <code>fmi2Error</code> and a message in the category
<code>error</code>.</p>
<p>The model does not save or restore its state, provides no directional derivatives, does not
interpolate inputs and provides no output derivatives. It takes all its memory from the
importer's callbacks, and any number of instances may live in one process.</p>
)";

} // namespace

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
    html += variableTable();
    html += contents.fmiVersion == 3 ? usageFmi3() : std::string(usage);
    html += "<p>The default experiment runs from " + decimal(defaultExperiment.startTime) +
            " s to " + decimal(defaultExperiment.stopTime) + " s with a communication step of " +
            decimal(defaultExperiment.stepSize) + " s. The archive carries the binaries in " +
            platformList(contents) +
            (contents.fmiVersion == 3 ? ", and the instantiation token <code>"
                                      : ", and the GUID <code>") +
            escaped(modelGuid) + "</code>.</p>\n";
    html += "<h2>Building from the sources</h2>\n<p>The folder <code>sources</code> holds "
            "everything the library needs. In that folder, on Linux, this command builds "
            "<code>hallblock.so</code>, which gives the same results as the binary in the "
            "archive, to the bit:</p>\n<pre id=\"compile-command\">" +
            escaped(compileCommand(contents).c_str()) + "</pre>\n";
    html += "</body>\n</html>\n";
    return html;
}

} // namespace hallblock::package
