/*
 * Keeps one shared set of processor flags, which DetectCpuFeatures fills from the platform's
 * probes.
 */
#include "app/CpuFeatures.h"

#include "platform/os/CpuProbe.h"

void CCpuFeatures::Detect() {
    mmx = os::ProbeMmx();
    sse = os::ProbeSse();
    sse2 = os::ProbeSse2();
}

CCpuFeatures& GetCpuFeatures() {
    static CCpuFeatures features;
    return features;
}

void DetectCpuFeatures() { GetCpuFeatures().Detect(); }
