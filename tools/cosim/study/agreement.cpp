#include "study/agreement.h"

#include <cstdio>
#include <string>

#include "study/files.h"

namespace cosim {

int agree(Cluster& cluster, const std::function<void()>& step) {
    int local = 0;
    std::string message;
    try {
        step();
    } catch (const BadInput& bad) {
        local = 2;
        message = bad.what();
    } catch (const Failure& failure) {
        local = 1;
        message = failure.what();
    }
    std::string rootStatus = std::to_string(local);
    cluster.broadcast(rootStatus);
    const int worst = cluster.maximum(local);
    if (local != 0 && (cluster.rank() == 0 || rootStatus == "0")) {
        std::fprintf(stderr, "cosim: %s\n", message.c_str());
    }
    return worst;
}

} // namespace cosim
