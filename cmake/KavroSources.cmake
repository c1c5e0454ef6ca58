# The plug-in's own sources, one class per file pair, by subsystem.

# The signal processing core, built without the framework.
set(KAVRO_DSP_SOURCES
    dsp/GainStage.cpp
    dsp/TruePeakDetector.cpp
    dsp/LoudnessMeter.cpp
    dsp/Simd.cpp
    dsp/SimdSse2.cpp
    dsp/SimdAvx2.cpp
    dsp/MeterModel.cpp)

set(KAVRO_SOURCES
    plugin/KavroAudioProcessor.cpp
    plugin/SessionState.cpp
    plugin/LevelText.cpp
    plugin/NumberReading.cpp
    plugin/Texts.cpp
    plugin/EnglishTexts.cpp
    plugin/SpanishTexts.cpp
    plugin/StateBlob.cpp
    plugin/SafeXml.cpp
    plugin/OutsideFile.cpp
    plugin/StagedFile.cpp)

# Look and controls, user settings, palette and theme files.
list(APPEND KAVRO_SOURCES
    plugin/SettingsFile.cpp
    plugin/UserSettings.cpp
    ui/BoldFont.cpp
    ui/TurquesaLookAndFeel.cpp
    ui/AlertLook.cpp
    ui/ButtonPressKeys.cpp
    ui/FocusRing.cpp
    ui/FocusRingTracker.cpp
    ui/WindowTabKeys.cpp
    ui/PressZone.cpp
    ui/StatusButton.cpp
    ui/Knob.cpp
    ui/ClickZone.cpp
    ui/PlainTextFilter.cpp
    ui/MeterHit.cpp
    ui/DrawDial.cpp
    ui/TipsWindow.cpp
    ui/tema/Palette.cpp
    ui/tema/ThemeFiles.cpp)

# The main window: editor, its canvas, meter view, typed trim entry.
list(APPEND KAVRO_SOURCES
    editor/CanvasLayout.cpp
    editor/CanvasPaint.cpp
    editor/MeterView.cpp
    editor/MeterTick.cpp
    editor/TypedTrim.cpp
    editor/ValueEntry.cpp
    editor/KavroEditor.cpp)

# The mixer view that hosts can embed.
list(APPEND KAVRO_SOURCES
    embed/KavroEmbed.cpp
    embed/KavroEmbedImpl.cpp)

# Theme editor and its window, theme menu, About box.
list(APPEND KAVRO_SOURCES
    ui/tema/Editor.cpp
    ui/tema/VentanaTema.cpp
    ui/tema/ThemeMenu.cpp
    editor/AboutWindow.cpp)
