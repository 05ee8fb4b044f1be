-- A word count in a table: words made by joining are counted, then the
-- counts are walked.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local words = { "the", "quick", "brown", "fox", "jumps", "over", "lazy",
                "dog", "and", "runs", "far", "away", "again" }

bench.main(function(n)
  local s = 0
  for k = 0, n - 1 do
    local m = {}
    for i = 0, 999 do
      local w = words[(i * 7 + k) % 13 + 1] .. (i % 5)
      m[w] = (m[w] or 0) + 1
    end
    for _, c in pairs(m) do s = s + c * c end
    s = s % 1000003
  end
  return s
end)
