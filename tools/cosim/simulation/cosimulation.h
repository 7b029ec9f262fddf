// The co-simulation loop: it drives a list of components through a run's
// plan, from instantiation to termination, and hands the rows to the sink.
// At each communication point it writes the row, sets the inputs and steps;
// it ends a step early at an input change between two points when the FMU
// can vary its step size, takes an FMU's early return as a point of its own,
// and stops where the FMU ends the simulation.
#ifndef COSIM_SIMULATION_COSIMULATION_H
#define COSIM_SIMULATION_COSIMULATION_H

#include <cstddef>
#include <vector>

#include "fmi/component.h"
#include "plan/plan.h"
#include "plan/sink.h"
#include "simulation/run_control.h"

namespace cosim {

// An output of one component that feeds an input of another.
struct Connection {
    std::size_t fromComponent = 0; // index in System::components
    Variable output;
    std::size_t toComponent = 0;
    Variable input;
};

// What the loop runs: the components, the connections between them, and
// the order in which they step. One FMU is a system of one component
// without connections.
struct System {
    std::vector<Component*> components;
    std::vector<Connection> connections;
    std::vector<std::size_t> stepOrder; // indexes of components; empty: as listed
};

// Runs the plan. Every failure, the sink's included, comes back as the
// outcome; the rows are finished when the run ends well. Systems of more
// than one component are refused for now.
RunOutcome coSimulate(const System& system, const Plan& plan, OutputSink& sink,
                      const RunControl& control);

} // namespace cosim

#endif // COSIM_SIMULATION_COSIMULATION_H
