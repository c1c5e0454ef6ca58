-- SPDX-License-Identifier: AGPL-3.0-or-later
-- Headless Ardour session for KAVRO's host tests (run by ArdourRenderTest through ardour7-lua):
-- one stereo track playing the probe signal into KAVRO in the format under test, trim set to
-- −6 dB, the master bus exported to a 32-bit float WAV file. Lines starting with "KAVRO-"
-- report what Ardour saw; the test reads them and the exported file.
--
-- Environment: KAVRO_FORMAT (VST3 or LV2), KAVRO_TRIM_VALUE (the trim in the host's own
-- units for that format), KAVRO_SESSION_DIR, KAVRO_EXPORT_DIR, KAVRO_EXPORT_SAMPLES.

local format = os.getenv ("KAVRO_FORMAT")
local trimValue = tonumber (os.getenv ("KAVRO_TRIM_VALUE"))
local sessionDir = os.getenv ("KAVRO_SESSION_DIR")
local exportDir = os.getenv ("KAVRO_EXPORT_DIR")
local exportSamples = tonumber (os.getenv ("KAVRO_EXPORT_SAMPLES"))

local function fail (why)
	print ("KAVRO-FAILED " .. why)
	error (why)
end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
if not backend then fail ("no dummy backend") end
backend:set_sample_rate (48000)
backend:set_buffer_size (1024)

if not create_session (sessionDir, "kavro", 48000) then fail ("cannot create session") end

local wantedType = (format == "VST3") and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
local info = nil

for p in ARDOUR.LuaAPI.list_plugins ():iter () do
	if p.name == "KAVRO" then
		print (string.format ("KAVRO-PLUGIN type=%s maker=%s category=%s", tostring (p.type), p.creator, p.category))
		if p.type == wantedType then info = p end
	end
end

if not info then fail ("KAVRO " .. format .. " not in Ardour's plug-in list") end

local tracks = Session:new_audio_track (2, 2, nil, 1, "Probe", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal)
local track = tracks:front ()

local probe = ARDOUR.LuaAPI.new_luaproc (Session, "KAVRO probe signal")
if probe:isnil () then fail ("probe signal script not found") end
track:add_processor_by_index (probe, 0, nil, true)

local kavro = ARDOUR.LuaAPI.new_plugin (Session, info.unique_id, info.type, "")
if kavro:isnil () then fail ("cannot instantiate KAVRO " .. format) end
track:add_processor_by_index (kavro, 1, nil, true)

local insert = kavro:to_insert ()
print (string.format ("KAVRO-IO in=%d out=%d", insert:input_streams ():n_audio (), insert:output_streams ():n_audio ()))

-- Every control the host offers, by the name it shows; the trim is found by that name.
-- (VST3 parameters are named controls; LV2 parameters are properties, labelled in the
-- description.)
local trim = nil
for param in kavro:to_automatable ():all_automatable_params ():iter () do
	local control = kavro:to_automatable ():automation_control (param, false)
	if not control:isnil () then
		local d = control:desc ()
		local shown = (d.label ~= "") and d.label or control:name ()
		print (string.format ("KAVRO-CONTROL %s|%g|%g|%g", shown, d.lower, d.upper, d.normal))
		if shown == "Trim" then trim = control end
	end
end

if not trim then fail ("no control named Trim") end
trim:set_value (trimValue, PBD.GroupControlDisposition.NoGroup)

-- Let the change reach the plug-in and its 20 ms ramp run out before the export starts.
ARDOUR.LuaAPI.usleep (1000000)
print (string.format ("KAVRO-TRIM %g", trim:get_value ()))

local export = Session:simple_export ()
if not export:set_preset ("6a1e5c52-3f59-4d8e-9a51-0c7d2f4b8e11") then fail ("export preset not found") end
export:set_folder (exportDir)
export:set_name ("kavro-" .. format)
export:set_range (0, exportSamples)

if not export:check_outputs () then fail ("nothing to export") end
if export:run_export () then
	print ("KAVRO-EXPORT-DONE")
else
	fail ("export failed")
end

-- Ardour 7 may abort while shutting down after an export; the test judges the exported file.
close_session ()
quit ()
