// The processes a study runs in: one alone, or the ranks that mpirun started.
// Only the main thread calls these, and every rank calls each of them in the
// same order.
#ifndef COSIM_STUDY_CLUSTER_H
#define COSIM_STUDY_CLUSTER_H

#include <memory>
#include <string>
#include <vector>

namespace cosim {

class Cluster {
  public:
    virtual ~Cluster() = default;

    virtual int rank() const = 0;
    virtual int size() const = 0;
    // The ranks on this machine, this one included.
    virtual int localSize() const = 0;

    // Rank 0's `bytes` end up in every rank's `bytes`.
    virtual void broadcast(std::string& bytes) = 0;
    // At rank 0, every rank's `mine` in rank order; elsewhere nothing.
    virtual std::vector<std::string> gather(const std::string& mine) = 0;
    // The largest of every rank's `value`, at every rank.
    virtual int maximum(int value) = 0;
};

// Under mpirun (OMPI_COMM_WORLD_SIZE set, and cosim built with MPI) the MPI
// world of the module cosim_mpi.so, loaded, started here and finished with
// the object; otherwise this process alone. Throws Failure when mpirun
// started cosim but it has no MPI or cannot load the module.
std::unique_ptr<Cluster> joinCluster();

// This process alone.
std::unique_ptr<Cluster> aloneCluster();

} // namespace cosim

#endif // COSIM_STUDY_CLUSTER_H
