/*
 * Gives the default behaviour of a component whose kind of FMU lacks a feature: the optional calls
 * throw Failure with the instance's name, so a class that supports one must override it.
 */
#include "fmi/component.h"

#include "base/failure.h"
#include "base/numbers.h"

namespace cosim {

void Component::enterConfigurationMode() {
    throw Failure(name() + ": this kind of FMU has no Configuration Mode");
}

void Component::exitConfigurationMode() {
    throw Failure(name() + ": this kind of FMU has no Configuration Mode");
}

void Component::setInputSource(InputSource&) {
    throw Failure(name() + ": this kind of FMU takes its inputs at the communication points");
}

// An empty list passes, as it stands for one value each; {1, 3} throws, and so does a count of 0.
void refuseArrays(const std::vector<std::size_t>& counts) {
    for (std::size_t count : counts) {
        if (count != 1) {
            throw Failure("this kind of FMU has no arrays");
        }
    }
}

// Called on the base type, so set, step and get are dispatched virtually here.
StepResult Component::stepWith(const StepExchange& exchange, const StepRequest& request,
                               OutputValues& read) {
    return stepWithExchange(*this, exchange, request, read);
}

std::string Component::endedMessage(double time) const {
    return "the FMU ended the simulation at " + formatReal(time);
}

} // namespace cosim
