# The plug-in's own sources, one class per file pair, by subsystem.
set(KAVRO_SOURCES
    dsp/GainStage.cpp
    dsp/TruePeakDetector.cpp
    plugin/KavroAudioProcessor.cpp
    plugin/ParameterLayout.cpp
    plugin/LevelText.cpp
    plugin/StateBlob.cpp)
