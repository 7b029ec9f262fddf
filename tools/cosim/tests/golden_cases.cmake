# The golden outputs: command lines of cosim whose files are kept, byte for
# byte, in tests/data/cosim/<case>/ (input files in tests/data/cosim/inputs/).
# Each case is one CTest test, cosim_golden.<case>, run by
# golden_outputs.cmake in a fresh folder of the build tree: every file that
# cosim writes there (standard output as stdout.csv, when not empty) must be
# one of the golden files and equal to it, every golden file must be written,
# and cosim's exit status must be EXIT. A study's .study is left out, since
# its hash covers the bytes of the FMU.
#
# A change that alters the outputs on purpose edits this table if need be,
# then records the outputs of its own build and shows them in its diff:
#
#     HALLBLOCK_UPDATE_GOLDEN=1 ctest --preset release -R cosim_golden
#     git diff --stat tests/data/cosim
#
# In the command lines: ${cosim_fixtures} is the build folder of cosim's
# fixture FMUs, ${hallblock_fmu} and ${hallblock_fmi3_fmu} the two archives,
# ${thermostat_fmu} the example thermostat's,
# ${golden_inputs} tests/data/cosim/inputs and ${examples} examples/. NEEDS
# names the targets a case runs on; without one of them it is not added.

# FMI 2.0 co-simulation: a held input with step changes on output points and
# between them (a communication step ends there).
golden_case(fmi2_cs_schedule EXIT 0 NEEDS hallblock_fmu ARGS
    --start-value outdoorTemperatureDefault 263
    --input-file ${examples}/heating-schedule.csv
    --stop-time 172800 --output-interval 5400 --output-file out.csv ${hallblock_fmu})

# FMI 2.0 co-simulation on an interval that binary fractions do not hold:
# each step ends on the next point (point 9 plus the interval would pass
# point 10 and the room's clock would take an extra 0.01 s step at 0.01).
# Its expected rows are computed without cosim by tests/grid_steps_test.cpp,
# which steps the binary with the points' differences.
golden_case(fmi2_cs_fine_interval EXIT 0 NEEDS hallblock_fmu ARGS
    --stop-time 0.05 --output-interval 1e-3 --output-file out.csv ${hallblock_fmu})

# FMI 3.0 co-simulation with chosen columns, locals and an input among them.
golden_case(fmi3_cs_selection EXIT 0 NEEDS hallblock_fmi3_fmu ARGS
    --start-value floorArea 60 --start-value storedHeat 52635000
    --input-file ${examples}/heating-schedule.csv --stop-time 86400 --output-interval 3600
    --output-variable roomTemperature --output-variable storedHeat
    --output-variable controlSignal --output-file out.csv ${hallblock_fmi3_fmu})

# The example thermostat (FMI 3.0) on an input file whose rows fall on the
# output points: a row shows the inputs set at the point before it and the
# signal that the step from there decided from them (the band is the setpoint
# ± 0.5 K; on its edges the signal keeps its value). Worked out by hand.
golden_case(fmi3_thermostat EXIT 0 NEEDS thermostat_fmu ARGS
    --input-file ${golden_inputs}/thermostat.csv --stop-time 80 --output-interval 10
    --output-variable temperature --output-variable setpoint --output-variable controlSignal
    --output-file out.csv ${thermostat_fmu})

# FMI 3.0: an early return at 1.5, inputs that jump between output points,
# a Float32 parameter; written to standard output.
golden_case(fmi3_early_return EXIT 0 ARGS
    --start-value earlyAt 1.5 --start-value gain 2
    --input-file ${golden_inputs}/integrator.csv ${cosim_fixtures}/integrator.fmu)

# FMI 2.0, an unpacked folder: every type as input and output (a String with
# quotes), asynchronous steps, and the FMU ending the run at 2.5.
golden_case(fmi2_ended_by_fmu EXIT 0 ARGS
    --start-value endTime 2.5 --start-value pendingPolls 2 --output-interval 0.5
    --input-file ${golden_inputs}/feedthrough.csv ${cosim_fixtures}/feedthrough_stage)

# FMI 2.0 that cannot vary its step: the run ends at the last whole interval,
# the input change between points acts at the next one.
golden_case(fmi2_fixed_step EXIT 0 ARGS
    --stop-time 5.5 --input-file ${golden_inputs}/counter.csv --output-file out.csv
    ${cosim_fixtures}/counter.fmu)

# Model Exchange with CVODE: a state event, a time event, an interpolated
# continuous input with a jump, both rows of each event.
golden_case(me_cvode_events EXIT 0 NEEDS hallblock::sundials ARGS
    --solver cvode --output-interval 0.25 --record-events
    --input-file ${golden_inputs}/ramp-push.csv ${cosim_fixtures}/ramp.fmu)

# Model Exchange with Euler: the same FMU and input on a fixed step.
golden_case(me_euler EXIT 0 ARGS
    --solver euler --step-size 0.01 --output-interval 0.1 --record-events
    --input-file ${golden_inputs}/ramp-push.csv --output-file out.csv ${cosim_fixtures}/ramp.fmu)

# FMI 3.0 Model Exchange: the FMI 3.0 build of the same ramp, run as the two
# cases above; its files are theirs, byte for byte.
golden_case(me3_cvode_events EXIT 0 NEEDS hallblock::sundials ARGS
    --solver cvode --output-interval 0.25 --record-events
    --input-file ${golden_inputs}/ramp-push.csv ${cosim_fixtures}/ramp3.fmu)
golden_case(me3_euler EXIT 0 ARGS
    --solver euler --step-size 0.01 --output-interval 0.1 --record-events
    --input-file ${golden_inputs}/ramp-push.csv --output-file out.csv ${cosim_fixtures}/ramp3.fmu)

# Model Exchange without states (a dummy state): time events and a discrete
# Enumeration input by item name and by number.
golden_case(me_time_events EXIT 0 NEEDS hallblock::sundials ARGS
    --output-interval 0.25 --stop-time 2 --record-events
    --input-file ${golden_inputs}/ticker.csv ${cosim_fixtures}/ticker.fmu)

# A study of FMI 2.0 runs: start values, a run's own stop time and input
# file, a room of no size (NaN), the summary's figures, two threads.
golden_case(study_fmi2 EXIT 0 NEEDS hallblock_fmu ARGS
    --runs ${golden_inputs}/study-runs.csv --output-dir study
    --input-file ${examples}/heating-schedule.csv --stop-time 86400 --output-interval 3600
    --summary min,max,mean --jobs 2 ${hallblock_fmu})

# A study of FMI 3.0 runs: an early return, the FMU ending the run with OK and
# with Discard, a failed run (its message in the summary, no run file).
golden_case(study_fmi3 EXIT 1 ARGS
    --runs ${golden_inputs}/study3-runs.csv --output-dir study
    --input-file ${golden_inputs}/integrator.csv --summary max,mean --jobs 3
    ${cosim_fixtures}/integrator.fmu)

# FMI 1.0 Co-Simulation: the alias of an input and the negated aliases as
# columns, a start value, and the slave ending the run with fmiDiscard at
# 1.6; written to standard output.
golden_case(fmi1_cs_aliases EXIT 0 ARGS
    --start-value gain 3 --start-value endTime 1.6 --output-interval 0.25
    ${cosim_fixtures}/slave.fmu)

# FMI 1.0 Model Exchange with Euler: the state event, the time event that
# changes the state, and the negated aliases, both rows of each event.
golden_case(fmi1_me_euler EXIT 0 ARGS
    --solver euler --step-size 0.01 --output-interval 0.25 --record-events
    --output-file out.csv ${cosim_fixtures}/threshold.fmu)
