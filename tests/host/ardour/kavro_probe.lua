-- SPDX-License-Identifier: AGPL-3.0-or-later
-- A periodic, exactly representable stereo test signal (the same values as ProbeSignal.cpp),
-- so a render can be checked sample by sample.
ardour {
	["type"]    = "dsp",
	name        = "KAVRO probe signal",
	category    = "Utility",
	license     = "AGPL-3.0-or-later",
	author      = "Fenrothalume",
	description = [[Test signal for KAVRO's host tests]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

local period = 4093
local index = 0

function dsp_run (ins, outs, n_samples)
	local l = outs[1]:array ()
	local r = outs[2]:array ()
	for s = 1, n_samples do
		l[s] = ((index * 2731) % 65521 - 32760) / 32768.0
		r[s] = ((index * 1013 + 77) % 65521 - 32760) / 32768.0
		index = (index + 1) % period
	end
end
