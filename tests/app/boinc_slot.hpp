// A task's slot directory as the BOINC client sets it up, for running the BOINC app in BOINC's
// standalone mode (no client): the unit's file and the two outputs named by link files pointing
// into the project's directory, and the init data with the threads and the checkpoint period.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

struct BoincSlot {
  TempDir root;
  std::filesystem::path slot = root.path / "slots" / "0";
  std::filesystem::path project = root.path / "projects" / "grid";

  // threads: the init data's ncpus; checkpoint_period: its seconds between checkpoints (the
  // default far longer than any task here; BOINC takes 0 for its default of 300 s).
  explicit BoincSlot(const std::string& unit_text, int threads = 2, int checkpoint_period = 1000000) {
    std::filesystem::create_directories(slot);
    std::filesystem::create_directories(project);
    write_file(project / "unit_file", unit_text);
    write_file(slot / "unit", "<soft_link>../../projects/grid/unit_file</soft_link>\n");
    write_file(slot / "digest", "<soft_link>../../projects/grid/digest_out</soft_link>\n");
    write_file(slot / "cycles", "<soft_link>../../projects/grid/cycles_out</soft_link>\n");
    write_file(slot / "init_data.xml", "<app_init_data>\n<ncpus>" + std::to_string(threads) +
                                           "</ncpus>\n<checkpoint_period>" + std::to_string(checkpoint_period) +
                                           "</checkpoint_period>\n</app_init_data>\n");
  }
  // The app's command (its program, perhaps behind Wine) run in the slot.
  ProcessResult run(const std::vector<std::string>& app) const { return run_process(app, slot); }
  std::string log() const { return read_file(slot / "stderr.txt"); }
  std::string digest() const { return read_file(project / "digest_out"); }
  std::string cycles() const { return read_file(project / "cycles_out"); }
  // The outputs and the log removed, as before the client starts the task again.
  void clear_outputs() const {
    std::filesystem::remove(project / "digest_out");
    std::filesystem::remove(project / "cycles_out");
    std::filesystem::remove(slot / "stderr.txt");
  }
};
