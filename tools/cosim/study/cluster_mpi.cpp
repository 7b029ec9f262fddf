// The MPI world of a study: rank 0 hands out the bytes of what it read, and
// gathers what the ranks ran. Only the main thread calls MPI. This file is
// the module cosim_mpi.so, which joinCluster loads under mpirun.
#include <mpi.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "base/failure.h"
#include "study/cluster.h"

namespace cosim {

namespace {

// MPI counts in int; longer texts go in pieces.
constexpr std::size_t piece = std::size_t{1} << 30;

class World final : public Cluster {
  public:
    World() {
        int provided = 0;
        if (MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided) != MPI_SUCCESS) {
            throw Failure("MPI_Init_thread failed");
        }
        MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
        MPI_Comm_size(MPI_COMM_WORLD, &size_);
        MPI_Comm local;
        MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, rank_, MPI_INFO_NULL, &local);
        MPI_Comm_size(local, &localSize_);
        MPI_Comm_free(&local);
    }
    ~World() override { MPI_Finalize(); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    int rank() const override { return rank_; }
    int size() const override { return size_; }
    int localSize() const override { return localSize_; }

    void broadcast(std::string& bytes) override {
        std::uint64_t length = bytes.size();
        MPI_Bcast(&length, 1, MPI_UINT64_T, 0, MPI_COMM_WORLD);
        bytes.resize(static_cast<std::size_t>(length));
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            const std::size_t count = std::min(piece, bytes.size() - at);
            MPI_Bcast(bytes.data() + at, static_cast<int>(count), MPI_CHAR, 0, MPI_COMM_WORLD);
        }
    }

    // Each rank's text goes to rank 0 on its own, in pieces: a gather of all
    // at once would count every rank's bytes in one int.
    std::vector<std::string> gather(const std::string& mine) override {
        std::uint64_t length = mine.size();
        std::vector<std::uint64_t> lengths(rank_ == 0 ? static_cast<std::size_t>(size_) : 0);
        MPI_Gather(&length, 1, MPI_UINT64_T, lengths.data(), 1, MPI_UINT64_T, 0, MPI_COMM_WORLD);
        if (rank_ != 0) {
            for (std::size_t at = 0; at < mine.size(); at += piece) {
                const std::size_t count = std::min(piece, mine.size() - at);
                MPI_Send(mine.data() + at, static_cast<int>(count), MPI_CHAR, 0, 0, MPI_COMM_WORLD);
            }
            return {};
        }
        std::vector<std::string> all(static_cast<std::size_t>(size_));
        all[0] = mine;
        for (int from = 1; from < size_; ++from) {
            std::string& text = all[static_cast<std::size_t>(from)];
            text.resize(static_cast<std::size_t>(lengths[static_cast<std::size_t>(from)]));
            for (std::size_t at = 0; at < text.size(); at += piece) {
                const std::size_t count = std::min(piece, text.size() - at);
                MPI_Recv(text.data() + at, static_cast<int>(count), MPI_CHAR, from, 0,
                         MPI_COMM_WORLD, MPI_STATUS_IGNORE);
            }
        }
        return all;
    }

    int maximum(int value) override {
        int result = value;
        MPI_Allreduce(&value, &result, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
        return result;
    }

  private:
    int rank_ = 0;
    int size_ = 1;
    int localSize_ = 1;
};

} // namespace

// What joinCluster calls once it has loaded this module.
extern "C" __attribute__((visibility("default"))) Cluster* cosimJoinMpiWorld() {
    return new World();
}

} // namespace cosim
