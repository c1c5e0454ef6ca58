// SPDX-License-Identifier: AGPL-3.0-or-later
#include "plugin/KavroAudioProcessor.h"
#include "plugin/SafeXml.h"
#include "plugin/StateBlob.h"
#include "support/StateBlobText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Restoring a session blob, as a host does while it opens a session: the plug-in's own state
// (the yardstick), the worst blobs the gate still lets through (each as large as a blob may
// be, along the lines where the parser's cost grows fastest), and blobs it refuses. The table
// at the end gives each as a multiple of the own state and in milliseconds: any blob must be
// restored or refused in well under 10 ms.

namespace
{
using testsupport::blobFromText;
using testsupport::repeated;

const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><KAVRO uiW=\"800\" uiH=\"480\">"
                         "<PARAM id=\"trim\" value=\"-6.0\"/><PARAM id=\"invL\" value=\"1.0\"/>";
const std::string tail = "</KAVRO>";

/** Pads the document with sibling elements up to the largest blob, or the most elements. */
std::string filled (const std::string& body, const std::string& sibling, int elementsEach = 1)
{
    const auto room = (size_t) StateBlob::maxBytes - 9 - head.size() - tail.size() - body.size();
    const auto elementsLeft = (size_t) (SafeXml::maxElements - 4) / (size_t) elementsEach;
    return head + body + repeated (sibling, std::min (room / sibling.size(), elementsLeft)) + tail;
}

std::string wideElement()
{
    std::string s = "<P";

    for (int i = 0; i < SafeXml::maxAttributesPerElement; ++i)
        s += " a" + std::to_string (i) + "=\"\"";

    return s + "/>";
}

std::string nestedChain()
{
    return repeated ("<a>", SafeXml::maxDepth - 1) + repeated ("</a>", SafeXml::maxDepth - 1);
}

juce::MemoryBlock ownState()
{
    KavroAudioProcessor p;
    p.trimParam.setValueNotifyingHost (p.trimParam.convertTo0to1 (-6.0f));
    p.uiW = 800;
    p.uiH = 480;
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

std::map<std::string, juce::MemoryBlock> blobs()
{
    const auto refs = [] (size_t n)
    { return repeated ("&#65536;", n); };

    return {
        { "own state", ownState() },
        { "accepted: every reference in one attribute",
          blobFromText (filled ("<P id=\"x\" v=\"" + refs ((size_t) SafeXml::maxReferences) + "\"/>", "<a/>")) },
        { "accepted: elements of the most attributes", blobFromText (filled ({}, wideElement())) },
        { "accepted: only empty siblings", blobFromText (filled ({}, "<a/>")) },
        { "accepted: siblings with PARAM ids", blobFromText (filled ({}, "<PARAM id=\"trim\" value=\"1\"/>")) },
        { "accepted: nested chains", blobFromText (filled ({}, nestedChain(), SafeXml::maxDepth - 1)) },
        { "refused: 50,000 references (400 kB)", blobFromText (head + "<P v=\"" + refs (50000) + "\"/>" + tail) },
        { "refused: too many references", blobFromText (head + "<P v=\"" + refs ((size_t) SafeXml::maxReferences + 1) + "\"/>" + tail) },
        { "refused: too many elements", blobFromText (head + repeated ("<a/>", (size_t) SafeXml::maxElements) + tail) },
        { "refused: too wide", blobFromText (head + "<P" + repeated (" a=\"\"", (size_t) SafeXml::maxAttributesPerElement + 1) + "/>" + tail) },
    };
}

void restore (benchmark::State& state, const juce::MemoryBlock& blob)
{
    KavroAudioProcessor processor;

    for (auto _ : state)
    {
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        benchmark::ClobberMemory();
    }

    state.counters["bytes"] = (double) blob.getSize();
}

/** After the run, prints each restore as a multiple of the own state's, and in ms. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";

            if (run.run_type != Run::RT_Iteration && ! median)
                continue;

            const auto name = run.run_name.str();

            if (ns.count (name) == 0)
                names.push_back (name);

            ns[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier (run.time_unit) * 1.0e9;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto own = ns.find ("Restore/own state");

        if (own == ns.end() || own->second <= 0.0)
            return;

        std::printf ("\n%-56s %10s %12s\n", "restore", "ms", "x own state");

        for (const auto& name : names)
            std::printf ("%-56s %10.3f %12.1f\n", name.c_str(), ns[name] / 1.0e6, ns[name] / own->second);
    }

private:
    std::vector<std::string> names;
    std::map<std::string, double> ns;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    const auto all = blobs();

    for (const auto& [name, blob] : all)
        benchmark::RegisterBenchmark (("Restore/" + name).c_str(), restore, blob)->Unit (benchmark::kMicrosecond);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
