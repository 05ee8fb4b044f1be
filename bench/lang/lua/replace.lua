-- gsub with plain patterns (no magic characters) and find with plain
-- search, the same work as the LPC replace_string program.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local words = { "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta" }

-- 0-based index of the first occurrence, or -1.
local function find(s, p)
  local i = string.find(s, p, 1, true)
  return i and i - 1 or -1
end

bench.main(function(n)
  local lines = {}
  local check = 0
  for k = 0, 7 do
    local s = words[k + 1]
    for i = 1, 19 do s = s .. " " .. words[(i + k) % 8 + 1] end
    lines[k] = s
  end
  for k = 0, n - 1 do
    local s = lines[k % 8]
    local a = s:gsub("eta", "e")
    local b = a:gsub("alpha", "ALPHA-OMEGA")
    local c = b:gsub(" ", "_")
    check = (check + find(c, "ALPHA") + find(a, "ze") + c:byte(k % 10 + 1)) % 1000003
  end
  return check
end)
