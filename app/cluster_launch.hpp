// Whether an MPI launcher started this process, seen from the environment it sets. Used in
// every build: the MPI build joins the job, a build without MPI refuses to run as one of many.
#pragma once
#include <cstdint>

// The process count of the MPI job this process was started in: from OMPI_COMM_WORLD_SIZE
// (Open MPI's mpirun) or PMI_SIZE (MPICH's mpiexec, srun --mpi=pmi2); 1 when PMIX_RANK alone
// shows a launcher (srun --mpi=pmix) and the count is not known before MPI starts; 0 when no
// launcher started it.
int32_t mpi_launch_size();
