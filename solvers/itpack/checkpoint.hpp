// The checkpoint file a method writes during its iteration: a policy the caller chooses
// (file name, record form, rhythm), so that builds with different checkpoint rules share
// one copy of each method.
//
// The checkpoint holds N, the first N slots of A (the scale factors D(i) while the system
// is scaled) and the method's U argument as it stands after the step; a reader recovers
// the estimate of unknown i as U(i) / D(i).  Each write replaces the previous file whole
// (written beside it and renamed into place).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace eyewall::itpack {

enum class CheckpointForm {
    // Record 1: N (int32); records 2..N+1: D(i), U(i) (two doubles).  12 + 24 N bytes.
    per_entry_records,
    // One record: N (int32), D(1..N), U(1..N).  12 + 16 N bytes.
    one_record,
};

struct CheckpointPolicy {
    std::string file = "solution";
    CheckpointForm form = CheckpointForm::per_entry_records;
    // Periodic write after a step with odd ITERNUM that did not meet the stopping test,
    // when ITERNUM + 1 is a multiple of period; 0 turns periodic writes off.
    std::int32_t period = 200;
    // Writes after the step that meets the stopping test, by the parity of its ITERNUM.
    bool on_halt_after_odd = false;
    bool on_halt_after_even = false;

    // Is a checkpoint due after the step of ITERNUM iternum (halt: it met the test)?
    bool due(std::int32_t iternum, bool halt) const {
        const bool odd = iternum % 2 != 0;
        if (halt) return odd ? on_halt_after_odd : on_halt_after_even;
        return odd && period > 0 && (iternum + 1) % period == 0;
    }

    // This package's rule: per-entry records every 200 iterations, none at convergence.
    static CheckpointPolicy every_200() { return CheckpointPolicy{}; }
    // No checkpoint at all.
    static CheckpointPolicy none() {
        CheckpointPolicy p;
        p.period = 0;
        return p;
    }
};

// Writes one checkpoint: D = the first N slots of A, U the iterate.  Throws IoError when
// the file cannot be written.
void write_checkpoint(const CheckpointPolicy& policy, std::int32_t N, std::span<const double> D,
                      std::span<const double> U);

}  // namespace eyewall::itpack
