// The co-simulation loop: it drives a list of components through a run's
// plan, from instantiation to termination, and hands the rows to the sink.
// At each communication point it writes the row, sets the inputs and steps;
// it ends a step early at an input change between two points when the FMU
// can vary its step size, takes an FMU's early return as a point of its own,
// and stops where the FMU ends the simulation.
#ifndef COSIM_SIMULATION_COSIMULATION_H
#define COSIM_SIMULATION_COSIMULATION_H

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "fmi/component.h"
#include "plan/plan.h"
#include "plan/sink.h"
#include "plan/system_plan.h"
#include "simulation/run_control.h"

namespace cosim {

// What the single-FMU loop runs: one component. A system of connected
// components runs through coSimulateSystem below.
struct System {
    std::vector<Component*> components;
};

// Runs the plan. Every failure, the sink's included, comes back as the
// outcome; the rows are finished when the run ends well. A System of more
// than one component is refused: systems run by coSimulateSystem below.
RunOutcome coSimulate(const System& system, const Plan& plan, OutputSink& sink,
                      const RunControl& control);

// The columns a system run writes after "time": each component's outputs
// in element order, named "Component.variable".
std::vector<Variable> systemColumns(const SystemPlan& plan);

// Makes the component of plan.components[index], on the thread that calls
// it from then on.
using MakeComponent = std::function<std::unique_ptr<Component>(std::size_t index)>;

// Runs a system of connected components by its plan, with the master
// algorithm and the threads the plan gives:
// - each component, in element order, is made, instantiated, given its
//   start values and initialized as a single run does it;
// - passes over the components in element order set each connected input
//   (and each input of the input file) from its source as it reads then,
//   until a pass sets what the pass before it did, 10 passes at most, with a
//   warning naming the inputs still changing; then every component exits
//   initialization and the first row is read;
// - Jacobi: at each communication point every component gets its inputs
//   from the outputs read at that point, and all step at once, on the
//   plan's threads, each component always on the same one; Gauss-Seidel:
//   one after another in element order, each getting its inputs just before
//   it steps from the outputs as they stand then;
// - a jump of the input file's values between two points ends a step of
//   every component there; rows are written every plan.stepsPerRow steps
//   and at the stop time.
// A failure names the component and the time; when a component ends the
// simulation the others finish the step, its row is written and every
// component is terminated. Every failure comes back as the outcome.
RunOutcome coSimulateSystem(const SystemPlan& plan, const MakeComponent& make, OutputSink& sink,
                            const RunControl& control);

} // namespace cosim

#endif // COSIM_SIMULATION_COSIMULATION_H
