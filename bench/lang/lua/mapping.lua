-- Table insert and lookup with string and integer keys, lookups of
-- missing keys, and a walk over all pairs.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

bench.main(function(n)
  local keys = {}
  for i = 0, 999 do keys[i] = "k" .. i end
  local s = 0
  for k = 0, n - 1 do
    local m, mi = {}, {}
    for i = 0, 999 do
      m[keys[i]] = i + k
      mi[i * 7] = i
    end
    for i = 0, 999 do
      s = s + (m[keys[i]] or 0) + (mi[i * 7] or 0) + (mi[i * 7 + 1] or 0)
    end
    for _, v in pairs(m) do s = s + v end
    s = s % 1000003
  end
  return s
end)
