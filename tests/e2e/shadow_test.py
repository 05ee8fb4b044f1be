"""A shadow in front of a connected user: it takes the user's output
through catch_tell and answers calls meant for the user, until it is
removed or destructed.  With several shadows the outermost one with
catch_tell takes the output, and a shadow telling its own user hands the
text further in."""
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


def peel(c):
    """Takes the layers off; returns what each kept, outermost first, and
    what the user's own catch_tell got."""
    c.line("peel")
    c.expect("PEELED[")
    return c.expect("]END\r\n")[:-6]


# Once a shadow with catch_tell is in front, the user's output (the echo
# of the next commands and the prompts) goes to it; "peel" shows it all.
def test_outermost_shadow_with_catch_tell_takes_the_output():
    c = user()
    c.line("layer A keep")
    c.expect("LAYERED[A]")
    c.line("layer B keep")
    c.line("plain")
    c.line("echo one")
    got = peel(c)
    assert got == "plainB[> PLAIN\r\n> ECHO[one]\r\n> ]A[> LAYERED[B]\r\n]]OWN[", repr(got)
    c.close()


def test_a_failing_catch_tell_is_tried_once_and_the_text_reaches_the_user():
    c = user()
    c.line("layer A keep")
    c.expect("LAYERED[A]")
    c.line("layer B fail")
    c.line("echo two")
    c.expect("ECHO[two]")
    got = peel(c)
    assert got == "B[> ECHO[two]\r\n> ]A[> LAYERED[B]\r\n]]OWN[", repr(got)
    c.close()


def test_the_users_own_catch_tell_is_not_a_shadows():
    c = user()
    c.line("plain")
    c.expect("PLAIN")
    c.line("echo three")
    c.expect("ECHO[three]")
    got = peel(c)
    assert got == "plain]OWN[", repr(got)
    c.close()


def test_a_shadow_telling_its_user_reaches_the_next_one_in():
    c = user()
    c.line("layer A keep")
    c.expect("LAYERED[A]")
    c.line("layer P pass")
    c.line("echo four")
    got = peel(c)
    assert got == "P[]A[> LAYERED[P]\r\nP:> P:ECHO[four]\r\nP:> ]]OWN[", repr(got)
    c.line("layer P pass")
    c.expect("LAYERED[P]")
    c.line("echo five")
    got = c.expect("ECHO[five]\r\n")
    assert got.endswith("\r\nP:> P:ECHO[five]\r\n"), repr(got)
    got = peel(c)
    assert got == "P[]]OWN[", repr(got)
    c.close()
    assert "Too deep recursion" not in d.output()


try:
    run([test_shadow_takes_the_users_output, test_output_flows_again_after_the_shadow_is_destructed,
         test_outermost_shadow_with_catch_tell_takes_the_output,
         test_a_failing_catch_tell_is_tried_once_and_the_text_reaches_the_user,
         test_the_users_own_catch_tell_is_not_a_shadows,
         test_a_shadow_telling_its_user_reaches_the_next_one_in], d)
finally:
    d.stop()
