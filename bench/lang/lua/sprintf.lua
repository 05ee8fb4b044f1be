-- Formatted strings through string.format.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local words = { "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta" }

bench.main(function(n)
  local check = 0
  for i = 0, n - 1 do
    local s = string.format("%s:%d:%-8s|%x", words[i % 8 + 1], i, words[(i + 3) % 8 + 1], i)
    check = (check + s:byte(3) + s:byte(8) + s:byte(13)) % 1000003
  end
  return check
end)
