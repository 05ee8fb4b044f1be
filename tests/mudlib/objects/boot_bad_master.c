// A master that fails to compile stops the driver at start-up.
// boot-master: /objects/lib/bad_master
// expect-boot-output: /objects/lib/bad_master.c line 2: syntax error
// expect-boot-output: Error in loading object '/objects/lib/bad_master'
// expect-boot-output: The simul_efun (/secure/simul_efun) and master (/objects/lib/bad_master) objects must be loadable.
// expect-boot-status: 255
