// A master whose get_root_uid answers 0 stops the driver at start-up.
// boot-master: /objects/lib/no_root_master
// expect-boot-output: get_root_uid() in master object does not work.
// expect-boot-status: 255
