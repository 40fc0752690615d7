/*
 * Reads the corpus parts from their files and compares volume and area with the values recorded
 * for each part, then audits the model's topology and geometry.
 */
#include "host/model/step_file.h"
#include "tests/host/model/model_audit.h"
#include "tests/support/corpus.h"

#include <gtest/gtest.h>

namespace tessara::testing {
namespace {

TEST(Corpus, EveryPartIsSoundAndHasItsVolumeAndArea) {
    const std::vector<CorpusPart> parts = corpusParts();
    if (parts.empty())
        GTEST_SKIP() << "no ../shared/parts";
    for (const CorpusPart& part : parts) {
        SCOPED_TRACE(part.name);
        const auto model = host::readStepFile(part.file);
        double area = 0;
        for (const QelUse& use : model->getRegion()->downUses())
            area += model->describe(use.usedEntity().id()).size;
        // Comparing the ratio with 1 makes the tolerance relative: a volume of 250000 may be off
        // by 0.25.
        EXPECT_NEAR(model->volume() / part.volume, 1, 1e-6);
        EXPECT_NEAR(area / part.area, 1, 1e-6);
        auditModel(*model, 1e-4);
    }
}

} // namespace
} // namespace tessara::testing
