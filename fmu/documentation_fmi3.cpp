// The part of documentation/index.html that the FMI 3.0 archive has in place
// of the FMI 2.0 one: how an importer drives the model through FMI 3.0, and
// what FMI 3.0 makes it do differently.
#include "fmi3/independent_variable.h"
#include "package_contents.h"

namespace hallblock::package {

namespace {

constexpr char usage[] = R"(<h2>Using the model</h2>
<ol>
<li><code>fmi3InstantiateCoSimulation</code> with the instantiation token of the model
description, <code>eventModeUsed</code> false and no intermediate variables. The parameters and
the state hold their start values from here on.</li>
<li>Write parameters, the state and inputs with <code>fmi3SetFloat64</code>, now or after
the next call.</li>
<li><code>fmi3EnterInitializationMode</code>: the model clock starts at <code>startTime</code>;
a stop time is recorded when defined.</li>
<li><code>fmi3ExitInitializationMode</code> computes the initial values. It copies
<code>outdoorTemperatureDefault</code> into <code>outdoorTemperature</code>: to start from
another outdoor temperature, set <code>outdoorTemperatureDefault</code> before this call, or
write <code>outdoorTemperature</code> after it.</li>
<li>Then read the outputs, write the inputs and call <code>fmi3DoStep</code>, in this order,
as often as needed: in StepMode nothing may be read after a write until the next step.</li>
<li><code>fmi3Terminate</code> and <code>fmi3FreeInstance</code>.</li>
</ol>
<p>Any positive communication step size is accepted. The model covers an interval in whole
integration steps of 0.01 s and ends it on the first clock value at or past its end: up to one
integration step past it, even when the interval is a whole multiple of the step, as the clock
adds 0.01 s at a time; the next interval starts from there, and
<code>lastSuccessfulTime</code> reports the model clock. With a stop time,
<code>fmi3DoStep</code> refuses to go on once the model clock has passed it.</p>
<p>Every call the state does not allow, every bad argument and every refused step answers
<code>fmi3Error</code>, with a message in the category <code>logStatusError</code> when logging is
on, and leaves the instance terminated: only reading values, <code>fmi3Reset</code> and
<code>fmi3FreeInstance</code> remain. The model does not save or restore its state, provides no
derivatives, has no event mode, no clocks and no string or binary variables. It takes its
memory from the C runtime, and any number of instances may live in one process.</p>

<h2>FMI 3.0 and FMI 2.0</h2>
<table id="fmi3-differences">
<thead><tr><th>what</th><th><code>hallblock.fmu</code> (FMI 2.0)</th>
<th><code>hallblock-fmi3.fmu</code> (FMI 3.0)</th></tr></thead>
<tbody>
<tr><td>parameter defaults</td><td>written by <code>fmi2SetupExperiment</code>, over anything set
before</td><td>written at instantiation; values set before initialization are kept</td></tr>
<tr><td>start time</td><td>the clock starts at 0 whatever the start time</td><td>the clock starts
at <code>startTime</code></td></tr>
<tr><td>order of calls</td><td>never refused</td><td>a call the state does not allow is an
<code>fmi3Error</code>, and the instance is terminated</td></tr>
<tr><td>what may be written</td><td>every entry, at any time</td><td>before and during
initialization the parameters, inputs and the state; afterwards the inputs and the tunable
parameters; never the calculated parameters, the output or <code>time</code></td></tr>
<tr><td>step size</td><td>0 does nothing; the sign is not tested</td><td>must be
positive</td></tr>
<tr><td>reset</td><td>recomputes the initial values from the current ones</td><td>back to a new
instance: clock 0, defaults, no stop time</td></tr>
<tr><td>resources</td><td>a <code>file:</code> URI, turned into a path</td><td>the native path as
given</td></tr>
<tr><td>messages</td><td>refusals to instantiate and to step, always, in the category
<code>error</code></td><td>every refusal, when logging is on, in
<code>logStatusError</code></td></tr>
<tr><td>fixed answers</td><td><code>fmi2OK</code>, <code>fmi2Discard</code> or
<code>fmi2Error</code>, without a message</td><td><code>fmi3Error</code> with a message</td></tr>
<tr><td>the clock</td><td>not a variable</td><td><code>time</code>, value reference )";

} // namespace

// Returns a fragment made of two headed sections, with no html or body element around it, for use
// inside a larger page. It takes no PackageContents because nothing in it depends on the platforms
// or source files, so repeated calls give the same text. On the overshoot the text describes: ten
// additions of 0.01 in double arithmetic give 0.09999999999999999, just short of 0.1, so a clock
// that must reach 0.1 from 0 takes an eleventh step and ends near 0.11.
std::string usageFmi3() {
    // The number comes from the same constant that independentVariable writes into
    // modelDescription.xml, so the page and the description cannot disagree about the reference of
    // time. With a reference of 7, for example, the cell would read "value reference 7, readable
    // with fmi3GetFloat64". The tail must close whatever usage leaves open, innermost first: cell,
    // row, table body, table.
    return std::string(usage) + std::to_string(fmi3::timeReference) +
           ", readable with <code>fmi3GetFloat64</code></td></tr>\n</tbody>\n</table>\n";
}

} // namespace hallblock::package
