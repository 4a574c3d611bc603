// POV-Ray 3.7 renders the frames of formulae as the window makes them, with
// their default POV-Ray line, in its own language version (no +MV3.1): each
// frame declares the formulae's values and includes main.pov.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "format/pov_text.h"
#include "generate/generation_run.h"
#include "model/project.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

TEST(PovRayInterop, FramesWithTheDefaultLineRenderWithoutAnOlderLanguageVersion) {
    const CTempDir temp;
    const std::filesystem::path& dir = temp.Path();
    CProject project;  // Formula_1, as a new project has it
    project.AddNewFormula();
    project.GetFormula(0)->m_strExpression = "/(%x, 4)";
    project.GetFormula(1)->m_strExpression = "+(1, %Formula_1)";
    const CProjectSettings settings{kFormatPov, false, (dir / "frame.pov").string(), "0", "3", "1"};
    const auto notice = CGenerationRun(project, settings, nullptr).Run();
    ASSERT_FALSE(notice.has_value()) << notice->strText;
    std::ofstream(dir / "main.pov")
        << "camera { location <0, 1, -6> look_at <0, 1, 0> }\n"
        << "light_source { <-5, 10, -10> color rgb <1, 1, 1> }\n"
        << "sphere { <Formula_1, Formula_2, 0>, 0.5 pigment { color rgb <1, 0.5, 0> } }\n";

    for (int x = 0; x < 3; ++x) {
        SCOPED_TRACE(x);
        const std::filesystem::path frame = BuildFrameFileName(settings.m_strOutputFile, x);
        ASSERT_TRUE(std::filesystem::exists(frame));
        const std::filesystem::path image = dir / ("frame" + std::to_string(x) + ".png");
        const std::filesystem::path log = dir / ("frame" + std::to_string(x) + ".log");
        const std::string strCommand = std::string("cd '") + dir.string() + "' && '" +
                                       SERIVOX_POVRAY + "' -D +W16 +H12 '+I" + frame.string() +
                                       "' '+O" + image.string() + "' > '" + log.string() + "' 2>&1";
        EXPECT_EQ(std::system(strCommand.c_str()), 0) << ReadBytes(log);
        EXPECT_TRUE(std::filesystem::exists(image)) << ReadBytes(log);
    }
}

// Frame names come from the output file text, and each frame's banner holds
// its name: a line feed there must not give POV-Ray a line of its own.
TEST(PovRayInterop, FramesOfAnOutputFileTextWithLineFeedsRenderAsTheirScene) {
    const CTempDir temp;
    const std::filesystem::path& dir = temp.Path();
    CProject project;
    project.GetFormula(0)->m_strExpression = "/(%x, 4)";
    const std::string strText = (dir / "f\n#error \"not the scene\"\n#declare Formula_1=").string();
    const CProjectSettings settings{kFormatPov, false, strText + ".pov", "0", "1", "1"};
    const auto notice = CGenerationRun(project, settings, nullptr).Run();
    ASSERT_FALSE(notice.has_value()) << notice->strText;
    std::ofstream(dir / "main.pov")
        << "camera { location <0, 1, -6> look_at <0, 1, 0> }\n"
        << "light_source { <-5, 10, -10> color rgb <1, 1, 1> }\n"
        << "sphere { <Formula_1, 1, 0>, 0.5 pigment { color rgb <1, 0.5, 0> } }\n";
    // Rendered under a plain name: the banner holds the name it was made under.
    std::filesystem::copy_file(BuildFrameFileName(settings.m_strOutputFile, 0), dir / "frame.pov");
    const std::string strCommand = std::string("cd '") + dir.string() + "' && '" + SERIVOX_POVRAY +
                                   "' -D +W16 +H12 +Iframe.pov +Oframe.png > frame.log 2>&1";
    EXPECT_EQ(std::system(strCommand.c_str()), 0) << ReadBytes(dir / "frame.log");
    EXPECT_TRUE(std::filesystem::exists(dir / "frame.png")) << ReadBytes(dir / "frame.log");
}

}  // namespace
