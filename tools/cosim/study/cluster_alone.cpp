#include "study/cluster.h"

#include <cstdlib>

#include "base/failure.h"

namespace cosim {

namespace {

class Alone final : public Cluster {
  public:
    int rank() const override { return 0; }
    int size() const override { return 1; }
    int localSize() const override { return 1; }
    void broadcast(std::string&) override {}
    std::vector<std::string> gather(const std::string& mine) override { return {mine}; }
    int maximum(int value) override { return value; }
};

} // namespace

std::unique_ptr<Cluster> aloneCluster() {
    return std::make_unique<Alone>();
}

#ifndef COSIM_WITH_MPI
std::unique_ptr<Cluster> joinCluster() {
    const char* world = std::getenv("OMPI_COMM_WORLD_SIZE");
    if (world != nullptr && std::string(world) != "1") {
        throw Failure("started by mpirun, but this cosim was built without MPI: each rank "
                      "would run the whole study");
    }
    return aloneCluster();
}
#endif

} // namespace cosim
