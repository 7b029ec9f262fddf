// How the ranks of a study go on together: a step that fails at one rank
// stops them all.
#ifndef COSIM_STUDY_AGREEMENT_H
#define COSIM_STUDY_AGREEMENT_H

#include <functional>
#include <string>

#include "study/cluster.h"

namespace cosim {

// Runs `step` and returns its exit status: 0 when it returns, 2 when it
// throws BadInput, 1 for any other failure, whose text goes to `message`.
int statusOf(const std::function<void()>& step, std::string& message);

// Runs `step` at every rank and returns the worst status any rank had: 2
// for bad input, 1 for another failure, 0 when every rank succeeded. What rank 0 found, every rank
// found: rank 0 prints it; a rank prints what it alone found.
int agree(Cluster& cluster, const std::function<void()>& step);

} // namespace cosim

#endif // COSIM_STUDY_AGREEMENT_H
