// A run that cannot go on: the message is for the user, and main turns it
// into a non-zero exit status after everything opened has been closed.
#ifndef COSIM_BASE_FAILURE_H
#define COSIM_BASE_FAILURE_H

#include <stdexcept>
#include <string>

namespace cosim {

class Failure : public std::runtime_error {
  public:
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

} // namespace cosim

#endif // COSIM_BASE_FAILURE_H
