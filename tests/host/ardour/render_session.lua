-- SPDX-License-Identifier: AGPL-3.0-or-later
-- Headless Ardour session for KAVRO's host tests (run by ArdourRenderTest through ardour7-lua):
-- one stereo track playing the probe signal, its master bus exported to a 32-bit float WAV
-- file. KAVRO_RENDER says what is on the track after the probe:
--   reference  nothing: the session on its own
--   default    KAVRO in the format under test, at its defaults
--   trim       KAVRO with its trim set to KAVRO_TRIM_VALUE
-- One render per run: Ardour 7 cannot export twice from one session (the second export of an
-- export object comes out empty, and a second export object corrupts the heap).
-- Lines starting with "KAVRO-" report what Ardour saw; the test reads them and the file.
--
-- Environment: KAVRO_RENDER, KAVRO_FORMAT (VST3 or LV2), KAVRO_TRIM_VALUE (the trim in the
-- host's own units for that format), KAVRO_SESSION_DIR, KAVRO_EXPORT_DIR (the file lands in
-- a folder named after the render below it), KAVRO_EXPORT_SAMPLES.

local render = os.getenv ("KAVRO_RENDER")
local format = os.getenv ("KAVRO_FORMAT")
local trimValue = tonumber (os.getenv ("KAVRO_TRIM_VALUE"))
local sessionDir = os.getenv ("KAVRO_SESSION_DIR")
local exportDir = os.getenv ("KAVRO_EXPORT_DIR")
local exportSamples = tonumber (os.getenv ("KAVRO_EXPORT_SAMPLES"))

local function fail (why)
	print ("KAVRO-FAILED " .. why)
	error (why)
end

if render ~= "reference" and render ~= "default" and render ~= "trim" then fail ("unknown render " .. tostring (render)) end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
if not backend then fail ("no dummy backend") end
backend:set_sample_rate (48000)
backend:set_buffer_size (1024)

if not create_session (sessionDir, "kavro", 48000) then fail ("cannot create session") end

local tracks = Session:new_audio_track (2, 2, nil, 1, "Probe", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal)
local track = tracks:front ()

local probe = ARDOUR.LuaAPI.new_luaproc (Session, "KAVRO probe signal")
if probe:isnil () then fail ("probe signal script not found") end
track:add_processor_by_index (probe, 0, nil, true)

local kavro = nil
local insert = nil
local trim = nil

if render ~= "reference" then
	local wantedType = (format == "VST3") and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
	local info = nil

	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.name == "KAVRO" then
			print (string.format ("KAVRO-PLUGIN type=%s maker=%s category=%s", tostring (p.type), p.creator, p.category))
			if p.type == wantedType then info = p end
		end
	end

	if not info then fail ("KAVRO " .. format .. " not in Ardour's plug-in list") end

	kavro = ARDOUR.LuaAPI.new_plugin (Session, info.unique_id, info.type, "")
	if kavro:isnil () then fail ("cannot instantiate KAVRO " .. format) end
	track:add_processor_by_index (kavro, 1, nil, true)

	insert = kavro:to_insert ()
	print (string.format ("KAVRO-IO in=%d out=%d", insert:input_streams ():n_audio (), insert:output_streams ():n_audio ()))

	-- Every control the host offers, by the name it shows; the trim is found by that name.
	-- (VST3 parameters are named controls; LV2 parameters are properties, labelled in the
	-- description.)
	local controls = {}
	for param in kavro:to_automatable ():all_automatable_params ():iter () do
		local control = kavro:to_automatable ():automation_control (param, false)
		if not control:isnil () then
			local d = control:desc ()
			local shown = (d.label ~= "") and d.label or control:name ()
			controls[#controls + 1] = { shown = shown, control = control }
			if shown == "Trim" then trim = control end
		end
	end

	if not trim then fail ("no control named Trim") end

	if render == "trim" then
		trim:set_value (trimValue, PBD.GroupControlDisposition.NoGroup)
	end

	for _, c in ipairs (controls) do
		local d = c.control:desc ()
		print (string.format ("KAVRO-CONTROL %s|%g|%g|%g|%g", c.shown, d.lower, d.upper, d.normal, c.control:get_value ()))
	end

	print (string.format ("KAVRO-TRIM %g", trim:get_value ()))
end

-- Let the chain settle (and a changed trim reach the plug-in and its 20 ms ramp run out)
-- before the export starts.
ARDOUR.LuaAPI.usleep (1000000)

-- Held to the end: Ardour 7 corrupts its heap when it destroys an export object that has
-- exported while the session lives.
local job = Session:simple_export ()
if not job:set_preset ("6a1e5c52-3f59-4d8e-9a51-0c7d2f4b8e11") then fail ("export preset not found") end
job:set_folder (exportDir .. "/" .. render)
job:set_name (render)
job:set_range (0, exportSamples)

if not job:check_outputs () then fail ("nothing to export") end
if not job:run_export () then fail ("export failed") end
print ("KAVRO-EXPORT-DONE " .. render)

-- Nothing of the session may outlive it: a track still held here would be destroyed after
-- the session. Ardour 7 may still abort at exit; the test judges the exported file.
tracks, track, probe, kavro, insert, trim = nil, nil, nil, nil, nil, nil
collectgarbage ()

close_session ()
quit ()
