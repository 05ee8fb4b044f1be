-- Compile speed of Lua inside the process: lua compile.lua FILE REPS.
-- Compiles (load without running) FILE REPS times; prints the line count,
-- the best time in seconds and lines per second, tab separated.
local f = assert(io.open(arg[1], "rb"))
local source = f:read("a") or f:read("*a")
f:close()
local lines = select(2, source:gsub("\n", "\n"))
local best
for _ = 1, tonumber(arg[2] or "1") do
  local t0 = os.clock()
  assert(load(source, "=compile_bench"))
  local t = os.clock() - t0
  if not best or t < best then best = t end
end
print(string.format("%d\t%.4f\t%.0f", lines, best, lines / best))
