-- Shared entry of the Lua benchmarks: lua NAME.lua N REPS (Lua 5.4 and
-- LuaJIT alike).  Times run(n) REPS times inside the process and prints
-- the best time in seconds and the result, separated by a tab.
local M = {}

function M.main(run)
  local n = tonumber(arg[1])
  local reps = tonumber(arg[2] or "1")
  local best, result
  for _ = 1, reps do
    local t0 = os.clock()
    result = run(n)
    local t1 = os.clock()
    if not best or t1 - t0 < best then best = t1 - t0 end
  end
  if type(result) == "number" then
    if result == math.floor(result) and math.abs(result) < 2^53 then
      result = string.format("%d", result)
    else
      result = string.format("%.6f", result)
    end
  end
  print(string.format("%.4f\t%s", best, result))
end

return M
