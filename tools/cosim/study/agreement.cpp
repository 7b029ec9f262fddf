/*
 * Turns what a step throws into an exit status and makes the worst status of the ranks the result
 * at every rank.
 */
#include "study/agreement.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "study/files.h"

namespace cosim {

int statusOf(const std::function<void()>& step, std::string& message) {
    try {
        step();
        return 0;
    } catch (const BadInput& bad) {
        message = bad.what();
        return 2;
    } catch (const Failure& failure) {
        message = failure.what();
    } catch (const std::bad_alloc&) {
        message = "out of memory";
    } catch (const std::exception& error) {
        message = error.what();
    }
    return 1;
}

int agree(Cluster& cluster, const std::function<void()>& step) {
    // Whatever the step throws, this rank still meets the others below.
    std::string message;
    const int local = statusOf(step, message);
    std::string rootStatus = std::to_string(local);
    cluster.broadcast(rootStatus);
    const int worst = cluster.maximum(local);
    // With status 2 at ranks 0 and 1, only rank 0 prints. With 0 at rank 0 and 1 at rank 1, rank 1
    // reads "0", prints its own message, and both return 1.
    if (local != 0 && (cluster.rank() == 0 || rootStatus == "0")) {
        std::fprintf(stderr, "cosim: %s\n", message.c_str());
    }
    return worst;
}

} // namespace cosim
