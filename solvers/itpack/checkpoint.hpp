// The checkpoint file a method writes during its iteration: a policy the caller chooses
// (file name, record form, rhythm), so that builds with different checkpoint rules share
// one copy of each method.
//
// The checkpoint holds N, the first N slots of A (the scale factors D(i) while the system
// is scaled) and the method's U argument as it stands after the step; a reader recovers
// the estimate of unknown i as U(i) / D(i).  Each write replaces the previous file whole
// (written beside it and renamed into place).
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace eyewall::itpack {

enum class CheckpointForm {
    // Record 1: N (int32); records 2..N+1: D(i), U(i) (two doubles).  12 + 24 N bytes.
    per_entry_records,
    // One record: N (int32), D(1..N), U(1..N).  12 + 16 N bytes.
    one_record,
};

struct CheckpointPolicy {
    // The checkpoint file, named by the caller (the suite's programs name it after the
    // file list of the analysis files); a policy that writes needs one.
    std::string file;
    CheckpointForm form = CheckpointForm::per_entry_records;
    // Periodic write after a step with odd ITERNUM that did not meet the stopping test,
    // when ITERNUM + 1 is a multiple of period; 0 turns periodic writes off.
    std::int32_t period = 200;
    // Periodic writes only after the first ITMAX steps (the build that counts its steps
    // 1 .. ITMAX): none after the last step ITERNUM = ITMAX of a solve that does not
    // converge.
    bool periodic_within_itmax = false;
    // Writes after the step that meets the stopping test, by the parity of its ITERNUM.
    bool on_halt_after_odd = false;
    bool on_halt_after_even = false;
    // The method prints "NOUT = " with IPARM(4) on its report stream before anything else.
    bool announce_nout = false;

    // Is a checkpoint due after the step of ITERNUM iternum (halt: it met the test) of a
    // solve of at most ITMAX itmax?
    bool due(std::int32_t iternum, bool halt, std::int32_t itmax) const {
        const bool odd = iternum % 2 != 0;
        if (halt) return odd ? on_halt_after_odd : on_halt_after_even;
        if (periodic_within_itmax && iternum >= itmax) return false;
        return odd && period > 0 && (iternum + 1) % period == 0;
    }

    // This package's rule: per-entry records every 200 iterations, none at convergence.
    static CheckpointPolicy every_200(std::string file) {
        CheckpointPolicy p;
        p.file = std::move(file);
        return p;
    }
    // No checkpoint at all.
    static CheckpointPolicy none() {
        CheckpointPolicy p;
        p.period = 0;
        return p;
    }
    // The one-record build of the storm-centred solvers.  Periodic writes come only after
    // a step with odd ITERNUM, so at every 10th step for SSORCG and every 50th (not 25th)
    // for SSORSI and JSI.
    //   SSORCG: every 10 steps and at convergence after either parity; prints NOUT.
    //   SSORSI: every 25 steps (so 50, 100, ...) and at convergence after an odd step.
    //   JSI:    every 25 steps (so 50, 100, ...), never at convergence.
    // At convergence after an odd step the record holds the iterate one step beyond the
    // one the method returns (the step has already formed it).
    static CheckpointPolicy one_record(std::string file, std::int32_t period, bool halt_odd,
                                       bool halt_even) {
        CheckpointPolicy p = every_200(std::move(file));
        p.form = CheckpointForm::one_record;
        p.period = period;
        p.periodic_within_itmax = true;
        p.on_halt_after_odd = halt_odd;
        p.on_halt_after_even = halt_even;
        return p;
    }
    static CheckpointPolicy one_record_ssorcg(std::string file) {
        CheckpointPolicy p = one_record(std::move(file), 10, true, true);
        p.announce_nout = true;
        return p;
    }
    static CheckpointPolicy one_record_ssorsi(std::string file) {
        return one_record(std::move(file), 25, true, false);
    }
    static CheckpointPolicy one_record_jsi(std::string file) {
        return one_record(std::move(file), 25, false, false);
    }
};

// Writes one checkpoint: D = the first N slots of A, U the iterate, through the safe
// output (a temporary file renamed into place); the one-record form goes out framed in one
// write.  Throws IoError when the file cannot be written, std::logic_error when the policy
// names no file.
void write_checkpoint(const CheckpointPolicy& policy, std::int32_t N, std::span<const double> D,
                      std::span<const double> U);

// The checkpoints of one solve.  Every checkpoint file is synced to disc, which takes a
// disc's time, not the processor's: written at every due step (every 10th or 200th of a
// solve of 50,000 steps) the syncs, not the iteration, made a long solve of a small system
// take minutes.  A due checkpoint is therefore written at once only when the last write
// lies `interval` back; otherwise it is kept, and the next due one replaces it or finish()
// writes it at the end of the solve.  The file a solve leaves is the one every due write
// would have left; a run killed mid-way finds one at most `interval` older.
class CheckpointWriter {
  public:
    static constexpr std::chrono::milliseconds kInterval{5000};

    explicit CheckpointWriter(const CheckpointPolicy& policy,
                              std::chrono::steady_clock::duration interval = kInterval);

    // A checkpoint due after a step: D and U as they stand.
    void due(std::int32_t N, std::span<const double> D, std::span<const double> U);
    // Writes the checkpoint kept, if any (the end of the solve, whatever its outcome).
    void finish();
    // Files written so far.
    int writes() const { return writes_; }

  private:
    void write(std::int32_t N, std::span<const double> D, std::span<const double> U);

    const CheckpointPolicy& policy_;
    std::chrono::steady_clock::duration interval_;
    std::chrono::steady_clock::time_point last_;
    bool kept_ = false;
    std::int32_t N_ = 0;
    std::vector<double> D_, U_;
    int writes_ = 0;
};

}  // namespace eyewall::itpack
