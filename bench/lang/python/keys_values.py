# list(d.keys()) and list(d.values()), the work of the efuns keys and values.
from bench_main import main


def run(n):
    words = {"key" + str(i): i for i in range(1000)}
    nums = {i * 13: i for i in range(1000)}
    check = 0
    for k in range(n):
        wk, wv = list(words.keys()), list(words.values())
        nk, nv = list(nums.keys()), list(nums.values())
        j = k % 1000
        check = (check + len(wk) + len(nv) + words[wk[j]] - wv[j] + nk[j] % 13 + nums[nk[j]] - nv[j] + 1) % 1000003
    return check


main(run)
