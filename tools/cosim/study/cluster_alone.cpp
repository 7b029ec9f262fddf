#include "study/cluster.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

std::unique_ptr<Cluster> joinCluster() {
    // A plain run never starts MPI: only a process that mpirun started does.
    const char* world = std::getenv("OMPI_COMM_WORLD_SIZE");
    if (world == nullptr) {
        return aloneCluster();
    }
#ifdef COSIM_WITH_MPI
    // Beside cosim in the build tree, in <libdir>/hallblock when installed.
    const std::filesystem::path folder =
        std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::string tried;
    for (const std::filesystem::path& module :
         {folder / "cosim_mpi.so", folder / COSIM_MPI_FROM_BINDIR / "cosim_mpi.so"}) {
        // Global, so that the MCA components Open MPI loads see its symbols.
        void* loaded = dlopen(module.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (loaded == nullptr) {
            tried += std::string(tried.empty() ? "" : "; ") + dlerror();
            continue;
        }
        // Kept loaded: the world's code lives in it until the process ends.
        using Join = Cluster* (*)();
        const auto join = reinterpret_cast<Join>(dlsym(loaded, "cosimJoinMpiWorld"));
        if (join == nullptr) {
            throw Failure(module.string() + " has no cosimJoinMpiWorld: " + dlerror());
        }
        return std::unique_ptr<Cluster>(join());
    }
    throw Failure("started by mpirun, but MPI cannot be loaded: " + tried);
#else
    if (std::string(world) != "1") {
        throw Failure("started by mpirun, but this cosim was built without MPI: each rank "
                      "would run the whole study");
    }
    return aloneCluster();
#endif
}

} // namespace cosim
