-- The keys and the values of a table as two lists (a pairs() walk each),
-- the work of the efuns keys and values.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local function keys(t)
  local r, n = {}, 0
  for k in pairs(t) do n = n + 1; r[n] = k end
  return r
end

local function values(t)
  local r, n = {}, 0
  for _, v in pairs(t) do n = n + 1; r[n] = v end
  return r
end

bench.main(function(n)
  local words, nums = {}, {}
  for i = 0, 999 do
    words["key" .. i] = i
    nums[i * 13] = i
  end
  local check = 0
  for k = 0, n - 1 do
    local wk, wv = keys(words), values(words)
    local nk, nv = keys(nums), values(nums)
    local j = k % 1000 + 1
    check = (check + #wk + #nv + words[wk[j]] - wv[j] + nk[j] % 13 + nums[nk[j]] - nv[j] + 1) % 1000003
  end
  return check
end)
