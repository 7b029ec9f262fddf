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

std::string Component::endedMessage(double time) const {
    return "the FMU ended the simulation at " + formatReal(time);
}

} // namespace cosim
