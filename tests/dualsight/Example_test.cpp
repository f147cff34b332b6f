// The example of the documentation: its answers give exactly the report file shipped
// beside them (whose numbers reference_numbers.py computes independently).
#include <gtest/gtest.h>

#include <sstream>

#include "dualsight/Dialogue.hpp"
#include "terminal/ScriptedTerminal.hpp"
#include "TestSupport.hpp"

TEST(Example, AnswersGiveTheShippedReport) {
  const std::string folder = std::string(PROJECT_SOURCE_DIR) + "/examples/dualsight/";
  const std::string name = "Kiel+Windhoek(4)35200920.00UT.txt";
  ScriptedTerminal terminal = ScriptedTerminal::FromStream(ReadFile(folder + "answers.txt"));
  MemoryReportFiles files;
  std::ostringstream errors;
  EXPECT_EQ(RunSession(terminal, files, errors), 0);
  ASSERT_EQ(files.files.size(), 1u);
  ASSERT_EQ(files.files.begin()->first, name);
  EXPECT_TRUE(SameText(files.files.begin()->second, ReadFile(folder + name)));
}
