"""A shadow in front of a connected user: it takes the user's output
through catch_tell and answers calls meant for the user, until it is
removed or destructed."""
import sys
from e2e_lib import Client, Driver, run

DRIVER, WORLD, BASE = sys.argv[1], sys.argv[2], int(sys.argv[3])
d = Driver(DRIVER, WORLD, BASE, kinds=("telnet",))
T = d.base + 1


def user():
    c = Client(T)
    c.expect("HELLO")
    return c


def test_shadow_takes_the_users_output():
    c = user()
    c.line("who")
    c.expect("NAME[plain user]")
    c.line("disguise")
    c.expect("DISGUISING")
    c.line("echo secret")
    c.line("who")
    # both answers and the prompts went to the shadow; reveal hands them over
    c.line("reveal")
    c.expect("HEARD[> ECHO[secret]\r\n> NAME[a masked stranger]\r\n> ]\r\n")
    c.line("who")
    c.expect("NAME[plain user]")
    c.close()


def test_output_flows_again_after_the_shadow_is_destructed():
    c = user()
    c.line("disguise")
    c.expect("DISGUISING")
    c.line("drop")
    c.expect("DROPPED")
    c.line("echo visible")
    c.expect("ECHO[visible]")
    c.close()
    assert d.alive()


try:
    run([test_shadow_takes_the_users_output, test_output_flows_again_after_the_shadow_is_destructed], d)
finally:
    d.stop()
