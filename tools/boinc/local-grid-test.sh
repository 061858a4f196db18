#!/bin/bash
# A real local BOINC project for valdrin, end to end: builds the BOINC server once (cached) and
# the BOINC API for Windows (cached), starts MariaDB and Apache on 127.0.0.1 without systemd,
# makes a project with make_project, adds the app's signed versions (Linux; Windows, offered but
# not run by the Linux clients), starts the daemons (feeder, transitioner, file deleter, the
# validator and the assimilator with valdrin-boinc's checks), creates an account, plans each
# class with valdrin-plan and makes a work unit of each of its lines, runs three boinc-client
# instances until the work is done, checks the outcome, and stops everything it started. Run as
# root on a Debian machine:
#     tools/boinc/local-grid-test.sh
# Everything generated (server build, database, project, keys, passwords, clients) stays in
# the cache folder VALDRIN_BOINC_CACHE (default /var/cache/valdrin-boinc), outside the repository.
# The last line says what was checked; the exit status is 0 only when every check held.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
cache=${VALDRIN_BOINC_CACHE:-/var/cache/valdrin-boinc}
port=${VALDRIN_GRID_PORT:-8025}
classes=${VALDRIN_GRID_CLASSES:-"8 9"}    # the classes searched on the grid
units_per_class=${VALDRIN_GRID_UNITS:-16} # each class planned by valdrin-plan in this many units
timeout_s=${VALDRIN_GRID_TIMEOUT:-1800}   # how long the clients may take for all the work
run=$cache/run                            # this run's services and clients
project=valdrin
proot=$cache/projects/$project
server=$cache/server/boinc-server_release-1.6.2
app_build=$cache/app-build
url=http://127.0.0.1:$port/$project/
started_at=$(date +%s)

# One grid test at a time on a machine: another one would stop this one's services.
mkdir -p "$cache"
exec 9> "$cache/grid.lock"
if ! flock -n 9; then
  echo "local-grid-test.sh: another local grid test runs (it holds $cache/grid.lock)" >&2
  exit 2
fi

export USER=root HOME=${HOME:-/root}
# BOINC's Python tools want "python"; the system's python3 has MySQLdb.
mkdir -p "$cache/pybin"
ln -sf /usr/bin/python3 "$cache/pybin/python"
export PATH=$cache/pybin:/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

log() { echo "[grid $(date +%H:%M:%S)] $*"; }
die() { log "FAILED: $*"; exit 1; }

checks=()      # what held
failures=()    # what did not
check() {      # check NAME COMMAND...: runs the command, records the outcome
  local name=$1; shift
  if "$@"; then checks+=("$name"); log "check held: $name"; else failures+=("$name"); log "check FAILED: $name"; fi
}

# --- stopping everything this script started, whatever way it ends ---------------------------
pids_file=$run/pids
cleanup() {
  set +e
  for i in 1 2 3; do
    [ -f "$run/client$i/gui_rpc_auth.cfg" ] && boinccmd --host "127.0.0.1:$((31420 + i))" \
      --passwd "$(cat "$run/client$i/gui_rpc_auth.cfg")" --quit >/dev/null 2>&1
  done
  [ -x "$proot/bin/stop" ] && (cd "$proot" && ./bin/stop >/dev/null 2>&1)
  [ -f "$run/apache.pid" ] && apache2 -f "$run/apache.conf" -k stop >/dev/null 2>&1
  sleep 2
  if [ -f "$pids_file" ]; then
    while read -r pid; do kill "$pid" 2>/dev/null; done < "$pids_file"
    sleep 2
    while read -r pid; do kill -9 "$pid" 2>/dev/null; done < "$pids_file"
  fi
  [ -f "$run/mysql/mysqld.pid" ] && kill "$(cat "$run/mysql/mysqld.pid")" 2>/dev/null
}
trap cleanup EXIT
trap "exit 1" INT TERM HUP

# --- 1. packages, the server build, the app build ---------------------------------------------
packages=(autoconf automake libtool pkg-config make g++ cmake ninja-build libmariadb-dev-compat libssl-dev
  libcurl4-openssl-dev nlohmann-json3-dev libzip-dev mariadb-server apache2 libapache2-mod-php php-mysql
  php-xml php-gd python3-mysqldb boinc-client libboinc-app-dev curl)
[ "${VALDRIN_GRID_WINDOWS:-1}" = 1 ] && packages+=(g++-mingw-w64-x86-64-posix mingw-w64)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  log "installing ${missing[*]}"
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" || die "apt-get install"
fi
"$here/build-server.sh" "$cache" > "$cache/server-build.log" 2>&1 || die "the BOINC server build (see $cache/server-build.log)"
log "BOINC server: $server"
# A build folder of the cache made from another checkout is made afresh.
for b in "$app_build" "$cache/app-build-windows"; do
  if [ -f "$b/CMakeCache.txt" ] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$repo" "$b/CMakeCache.txt"; then rm -rf "$b"; fi
done
cmake -S "$repo" -B "$app_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVALDRIN_TESTS=OFF -DVALDRIN_BENCH=OFF \
  -DVALDRIN_MPI=OFF -DVALDRIN_BOINC=ON -DVALDRIN_BOINC_TEST_FAULT=ON -DVALDRIN_BOINC_SOURCE_DIR="$server" \
  > "$cache/app-build.log" 2>&1 &&
  cmake --build "$app_build" -j4 --target valdrin valdrin_boinc valdrin_boinc_faulty valdrin-boinc valdrin-digest valdrin-iqlist valdrin-plan \
  >> "$cache/app-build.log" 2>&1 || die "the app build (see $cache/app-build.log)"
bin=$app_build
grid_tool=$bin/tools/valdrin-boinc
# The Windows edition of the app: the BOINC API built with MinGW-w64 (cached), and valdrin_boinc.exe
# cross-built with the project's toolchain. The clients here are Linux, so it is added to the
# project and offered for download, not run by them (ctest --preset wine-boinc runs it under Wine).
windows_app=""
if [ "${VALDRIN_GRID_WINDOWS:-1}" = 1 ]; then
  "$here/build-mingw-api.sh" "$cache" > "$cache/mingw-build.log" 2>&1 || die "the BOINC API for Windows (see $cache/mingw-build.log)"
  cmake -S "$repo" -B "$cache/app-build-windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DVALDRIN_TESTS=OFF -DVALDRIN_BENCH=OFF -DVALDRIN_MPI=OFF \
    -DVALDRIN_BOINC_MINGW_DIR="$cache/mingw" > "$cache/app-build-windows.log" 2>&1 &&
    cmake --build "$cache/app-build-windows" -j4 --target valdrin_boinc >> "$cache/app-build-windows.log" 2>&1 ||
    die "the Windows app build (see $cache/app-build-windows.log)"
  windows_app=$cache/app-build-windows/valdrin_boinc.exe
fi

# --- 2. a fresh run folder; MariaDB on its socket only (no TCP port) ---------------------------
if [ -d "$run" ]; then cleanup; rm -rf "$run"; fi
mkdir -p "$run"
: > "$pids_file"
umask 022
secret() { head -c 18 /dev/urandom | base64 | tr -d '/+=' ; }
db_pass=$(secret)
echo "$db_pass" > "$run/db_password"; chmod 600 "$run/db_password"
mkdir -p "$run/mysql" /run/mysqld
chown mysql:mysql "$run/mysql" /run/mysqld
mariadb-install-db --user=mysql --datadir="$run/mysql" --auth-root-authentication-method=socket \
  > "$run/mysql-install.log" 2>&1 || die "mariadb-install-db (see $run/mysql-install.log)"
mariadbd --user=mysql --datadir="$run/mysql" --socket=/run/mysqld/mysqld.sock --skip-networking \
  --pid-file="$run/mysql/mysqld.pid" --log-error="$run/mysql/mysqld.err" &
echo $! >> "$pids_file"
for _ in $(seq 60); do mariadb -e "select 1" >/dev/null 2>&1 && break; sleep 1; done
mariadb -e "select 1" >/dev/null 2>&1 || die "MariaDB did not start (see $run/mysql/mysqld.err)"
mariadb -e "CREATE USER 'valdrin'@'localhost' IDENTIFIED BY '$db_pass'; GRANT ALL ON valdrin.* TO 'valdrin'@'localhost';" \
  || die "the database user"
log "MariaDB up on its socket, without networking"

# --- 3. the project ----------------------------------------------------------------------------
rm -rf "$proot"
mkdir -p "$cache/projects"
(cd "$server" && ./tools/make_project --no_query --delete_prev_inst --drop_db_first \
  --project_root "$proot" --url_base "http://127.0.0.1:$port/" --project_host "$(python3 -c 'import socket; print(socket.gethostname())')" \
  --db_name valdrin --db_user valdrin --db_passwd "$db_pass" --db_host localhost \
  "$project" "valdrin local grid") > "$run/make_project.log" 2>&1 || die "make_project (see $run/make_project.log)"
log "project made in $proot"

# The project's settings: two results per unit on different hosts, results reported at once, the
# daemons, and the unit's templates. The script validator and assimilator are given their
# programs without argument tokens: this server's parser keeps the blank with each token, so
# only the defaults (files; files files2; wu_id files) are understood.
python3 - "$proot/config.xml" <<'PY'
import sys
path = sys.argv[1]
text = open(path).read()
settings = """        <one_result_per_host_per_wu>1</one_result_per_host_per_wu>
        <report_grace_period>60</report_grace_period>
        <next_rpc_delay>5</next_rpc_delay>
        <min_sendwork_interval>1</min_sendwork_interval>
        <shmem_work_items>100</shmem_work_items>
"""
text = text.replace("<min_sendwork_interval>6</min_sendwork_interval>\n", "")
text = text.replace("    </config>", settings + "    </config>", 1)
daemons = """        <daemon>
            <cmd>script_validator --app valdrin -d 3 --init_script valdrin_check --compare_script valdrin_compare</cmd>
        </daemon>
        <daemon>
            <cmd>script_assimilator --app valdrin -d 3 --script valdrin_assimilate</cmd>
        </daemon>
"""
text = text.replace("    </daemons>", daemons + "    </daemons>", 1)
open(path, "w").write(text)
PY
cat > "$proot/templates/valdrin_in" <<'XML'
<input_template>
    <file_info>
        <number>0</number>
    </file_info>
    <workunit>
        <file_ref>
            <file_number>0</file_number>
            <open_name>unit</open_name>
        </file_ref>
        <target_nresults>2</target_nresults>
        <min_quorum>2</min_quorum>
        <max_error_results>3</max_error_results>
        <max_total_results>6</max_total_results>
        <max_success_results>4</max_success_results>
        <delay_bound>7200</delay_bound>
        <rsc_memory_bound>2000000000</rsc_memory_bound>
        <rsc_disk_bound>2000000000</rsc_disk_bound>
    </workunit>
</input_template>
XML
cat > "$proot/templates/valdrin_out" <<'XML'
<output_template>
    <file_info>
        <name><OUTFILE_0/></name>
        <generated_locally/>
        <upload_when_present/>
        <max_nbytes>100000000</max_nbytes>
        <url><UPLOAD_URL/></url>
    </file_info>
    <file_info>
        <name><OUTFILE_1/></name>
        <generated_locally/>
        <upload_when_present/>
        <max_nbytes>100000000</max_nbytes>
        <url><UPLOAD_URL/></url>
    </file_info>
    <result>
        <file_ref>
            <file_name><OUTFILE_0/></file_name>
            <open_name>digest</open_name>
        </file_ref>
        <file_ref>
            <file_name><OUTFILE_1/></file_name>
            <open_name>cycles</open_name>
        </file_ref>
    </result>
</output_template>
XML
# The validator's and the assimilator's programs in the project's bin/; the results in valdrin/.
cp "$grid_tool" "$proot/bin/valdrin-boinc"
for role in check compare; do
  printf '#!/bin/sh\nexec "$(dirname "$0")/valdrin-boinc" %s "$@"\n' "$role" > "$proot/bin/valdrin_$role"
done
cat > "$proot/bin/valdrin_assimilate" <<'SH'
#!/bin/sh
bin=$(cd "$(dirname "$0")" && pwd)
exec "$bin/valdrin-boinc" assimilate "$bin/../valdrin" "$@"
SH
chmod +x "$proot"/bin/valdrin_*
mkdir -p "$proot/valdrin"

# --- 4. the app and its version, signed with the project's code-signing key --------------------
python3 - "$proot/project.xml" <<'PY'
import sys
path = sys.argv[1]
text = open(path).read()
app = """    <app>
        <name>valdrin</name>
        <user_friendly_name>valdrin: aliquot cycles</user_friendly_name>
    </app>
"""
text = text.replace("</boinc>", app + "</boinc>", 1)
open(path, "w").write(text)
PY
(cd "$proot" && ./bin/xadd) > "$run/xadd.log" 2>&1 || die "xadd (see $run/xadd.log)"
# Two versions of the same program: the multithreaded one (plan class mt, for hosts with 2 or
# more usable CPUs: one task on all of them) and the plain one for single-CPU hosts.
app_file=valdrin_boinc_1.00_x86_64-pc-linux-gnu
for plan in __mt ""; do
  version_dir=$proot/apps/valdrin/1.00/x86_64-pc-linux-gnu$plan
  mkdir -p "$version_dir"
  cp "$bin/valdrin_boinc" "$version_dir/$app_file"
  "$proot/bin/sign_executable" "$version_dir/$app_file" "$proot/keys/code_sign_private" > "$version_dir/$app_file.sig" ||
    die "signing the app"
done
# The Windows edition the same way, for 64-bit Windows hosts.
versions=2
if [ -n "$windows_app" ]; then
  windows_file=valdrin_boinc_1.00_windows_x86_64.exe
  for plan in __mt ""; do
    version_dir=$proot/apps/valdrin/1.00/windows_x86_64$plan
    mkdir -p "$version_dir"
    cp "$windows_app" "$version_dir/$windows_file"
    "$proot/bin/sign_executable" "$version_dir/$windows_file" "$proot/keys/code_sign_private" > "$version_dir/$windows_file.sig" ||
      die "signing the Windows app"
  done
  versions=4
fi
(cd "$proot" && ./bin/update_versions --noconfirm) > "$run/update_versions.log" 2>&1 ||
  die "update_versions (see $run/update_versions.log)"
[ "$(grep -c "App version added successfully" "$run/update_versions.log")" = "$versions" ] ||
  die "update_versions did not add the $versions versions"
log "app valdrin 1.00 for x86_64-pc-linux-gnu${windows_app:+ and windows_x86_64} (plain and plan class mt) added and signed"

# --- 5. Apache on 127.0.0.1 with PHP and CGI, the project's httpd.conf included ----------------
php_module=$(ls /usr/lib/apache2/modules/libphp*.so | head -1)
mkdir -p "$run/apache"
cat > "$run/apache.conf" <<CONF
ServerRoot /etc/apache2
ServerName 127.0.0.1
PidFile $run/apache.pid
DefaultRuntimeDir $run/apache
Mutex file:$run/apache default
Listen 127.0.0.1:$port
User www-data
Group www-data
ErrorLog $run/apache-error.log
LogLevel warn
LoadModule mpm_prefork_module /usr/lib/apache2/modules/mod_mpm_prefork.so
LoadModule authz_core_module /usr/lib/apache2/modules/mod_authz_core.so
LoadModule authz_host_module /usr/lib/apache2/modules/mod_authz_host.so
LoadModule alias_module /usr/lib/apache2/modules/mod_alias.so
LoadModule mime_module /usr/lib/apache2/modules/mod_mime.so
LoadModule dir_module /usr/lib/apache2/modules/mod_dir.so
LoadModule negotiation_module /usr/lib/apache2/modules/mod_negotiation.so
LoadModule cgi_module /usr/lib/apache2/modules/mod_cgi.so
LoadModule php_module $php_module
TypesConfig /etc/mime.types
DirectoryIndex index.php index.html
<FilesMatch "\.php\$">
    SetHandler application/x-httpd-php
</FilesMatch>
<Directory />
    Require all denied
    AllowOverride None
</Directory>
Include $proot/$project.httpd.conf
CONF
# The web server's user writes the uploads, the logs and the page cache.
chgrp -R www-data "$proot"
chmod -R g+w "$proot/upload" "$proot"/log_* "$proot/html/cache" 2>/dev/null
chmod g+s "$proot/upload" "$proot"/log_*
apache2 -f "$run/apache.conf" -k start > "$run/apache-start.log" 2>&1 || die "Apache (see $run/apache-start.log)"
for _ in $(seq 30); do [ -f "$run/apache.pid" ] && break; sleep 1; done
[ -f "$run/apache.pid" ] && echo "$(cat "$run/apache.pid")" >> "$pids_file"
curl -sf "$url" -o "$run/master.html" || die "the project's page $url (see $run/apache-error.log)"
grep -q "<scheduler>" "$run/master.html" || die "the project's page names no scheduler"
log "Apache serves $url"

# --- 6. the daemons ----------------------------------------------------------------------------
(cd "$proot" && ./bin/start) > "$run/start.log" 2>&1 || die "bin/start (see $run/start.log)"
log "daemons started"

# --- 7. an account, three clients ---------------------------------------------------------------
email=grid@valdrin.example
user_pass=$(secret)
echo "$user_pass" > "$run/account_password"; chmod 600 "$run/account_password"
pass_hash=$(printf '%s%s' "$user_pass" "$email" | md5sum | cut -d' ' -f1)
curl -sf "${url}create_account.php?email_addr=$email&passwd_hash=$pass_hash&user_name=grid" -o "$run/account.xml" ||
  die "create_account.php"
authenticator=$(sed -n 's:.*<authenticator>\(.*\)</authenticator>.*:\1:p' "$run/account.xml")
[ -n "$authenticator" ] || die "no account made (see $run/account.xml)"
log "account made"

client_threads=(0 2 1 1)   # client 1 runs tasks on 2 threads, clients 2 and 3 on 1 (4 threads in all)
rpc() {                    # rpc CLIENT ARGS...: boinccmd for that client
  local i=$1; shift
  boinccmd --host "127.0.0.1:$((31420 + i))" --passwd "$(cat "$run/client$i/gui_rpc_auth.cfg")" "$@"
}
start_client() {
  local i=$1
  local dir=$run/client$i
  (cd "$dir" && exec boinc --allow_multiple_clients --dir "$dir" --gui_rpc_port "$((31420 + i))" --no_gpus \
    --skip_cpu_benchmarks --no_info_fetch --no_priority_change --sched_retry_delay_min 5 --sched_retry_delay_max 20 --redirectio) &
  echo $! > "$dir/client.pid"
  echo $! >> "$pids_file"
  for _ in $(seq 90); do rpc "$i" --get_cc_status >/dev/null 2>&1 && return 0; sleep 1; done
  {
    echo "client $i: process $(cat "$dir/client.pid"): $(ps -o stat=,cmd= -p "$(cat "$dir/client.pid")")"
    tail -5 "$dir/stdoutdae.txt" "$dir/stderrdae.txt"
    ss -ltnp | grep ":$((31420 + i)) "
  } 2>&1 | sed 's/^/    /'
  die "client $i did not answer on its GUI RPC port"
}
for i in 1 2 3; do
  dir=$run/client$i
  mkdir -p "$dir"
  secret > "$dir/gui_rpc_auth.cfg"; chmod 600 "$dir/gui_rpc_auth.cfg"
  cat > "$dir/cc_config.xml" <<XML
<cc_config>
    <options>
        <allow_multiple_clients>1</allow_multiple_clients>
        <dont_contact_ref_site>1</dont_contact_ref_site>
        <no_info_fetch>1</no_info_fetch>
        <skip_cpu_benchmarks>1</skip_cpu_benchmarks>
        <no_gpus>1</no_gpus>
        <ncpus>${client_threads[$i]}</ncpus>
        <report_results_immediately>1</report_results_immediately>
    </options>
</cc_config>
XML
  cat > "$dir/global_prefs_override.xml" <<XML
<global_preferences>
    <run_on_batteries>1</run_on_batteries>
    <run_if_user_active>1</run_if_user_active>
    <suspend_cpu_usage>0</suspend_cpu_usage>
    <idle_time_to_run>0</idle_time_to_run>
    <max_ncpus_pct>100</max_ncpus_pct>
    <cpu_usage_limit>100</cpu_usage_limit>
    <disk_interval>1</disk_interval>
    <work_buf_min_days>0</work_buf_min_days>
    <work_buf_additional_days>0.001</work_buf_additional_days>
    <disk_max_used_gb>20</disk_max_used_gb>
    <disk_max_used_pct>90</disk_max_used_pct>
    <disk_min_free_gb>0.5</disk_min_free_gb>
    <ram_max_used_busy_pct>90</ram_max_used_busy_pct>
    <ram_max_used_idle_pct>90</ram_max_used_idle_pct>
    <leave_apps_in_memory>0</leave_apps_in_memory>
</global_preferences>
XML
  start_client "$i"
  rpc "$i" --project_attach "$url" "$authenticator" > /dev/null || die "client $i: boinccmd --project_attach"
done
attached() { rpc "$1" --get_project_status 2>/dev/null | grep -q "master URL: $url"; }
for i in 1 2 3; do
  for _ in $(seq 60); do attached "$i" && break; sleep 1; done
  attached "$i" || die "client $i did not attach"
done
log "three clients attached"

# Client 3 runs the faulty app through the anonymous platform: it changes one digest of each of
# its results, which the validator must find invalid.
project_dir=$run/client3/projects/127.0.0.1_${port}_$project
rpc 3 --quit > /dev/null
for _ in $(seq 30); do kill -0 "$(cat "$run/client3/client.pid")" 2>/dev/null || break; sleep 1; done
mkdir -p "$project_dir"
cp "$bin/valdrin_boinc_faulty" "$project_dir/valdrin_boinc_faulty"
cat > "$project_dir/app_info.xml" <<XML
<app_info>
    <app>
        <name>valdrin</name>
    </app>
    <file_info>
        <name>valdrin_boinc_faulty</name>
        <executable/>
    </file_info>
    <app_version>
        <app_name>valdrin</app_name>
        <version_num>100</version_num>
        <plan_class>mt</plan_class>
        <avg_ncpus>1</avg_ncpus>
        <max_ncpus>1</max_ncpus>
        <file_ref>
            <file_name>valdrin_boinc_faulty</file_name>
            <main_program/>
        </file_ref>
    </app_version>
</app_info>
XML
start_client 3
log "client 3 restarted with the faulty app (anonymous platform)"

# --- 8. the work: every class planned by valdrin-plan in units of about equal estimated cost
# (whole ranges, and slices of the heavy ranges), each a work unit with quorum 2 -----------------
mkdir -p "$run/units"
: > "$run/units.txt"
for d in $classes; do
  "$bin/tools/valdrin-plan" --digits "$d" --units "$units_per_class" > "$run/plan_d$d.txt" 2> "$run/plan_d$d.log" ||
    die "valdrin-plan --digits $d (see $run/plan_d$d.log)"
  "$grid_tool" units --plan "$run/plan_d$d.txt" --dir "$run/units" >> "$run/units.txt" || die "valdrin-boinc units --plan"
done
slices=$(grep -c "_slice_" "$run/units.txt")
while read -r name est bound; do
  (cd "$proot" && ./bin/stage_file --copy "$run/units/$name" > /dev/null &&
    ./bin/create_work --appname valdrin --wu_name "$name" --wu_template templates/valdrin_in \
      --result_template templates/valdrin_out --min_quorum 2 --target_nresults 2 \
      --rsc_fpops_est "$est" --rsc_fpops_bound "$bound" "$name") >> "$run/create_work.log" 2>&1 ||
    die "create_work $name (see $run/create_work.log)"
done < "$run/units.txt"
units=$(wc -l < "$run/units.txt")
log "$units units made for the classes $classes ($slices of them slices of a range)"
for i in 1 2 3; do rpc "$i" --project "$url" update > /dev/null; done

# --- 9. until the work is done: one suspend and resume, one client killed and restarted ---------
sql() { mariadb -N -B valdrin -e "$1"; }
task_field() {   # task_field CLIENT FIELD: "name value" of the client's executing tasks
  rpc "$1" --get_tasks 2>/dev/null | awk -v f="$2" '
    /^   name: /{name=$2} /active_task_state: /{state=$2}
    index($0, "   " f ": ") == 1 { sub("^   " f ": ", ""); if (state == "EXECUTING") print name, $0 }'
}
suspended_task="" killed_task=""
listen_faults=""
deadline=$((started_at + timeout_s))
while :; do
  left=$(sql "select count(*) from workunit where assimilate_state <> 2")
  [ "$left" = 0 ] && break
  [ "$(date +%s)" -gt "$deadline" ] && { log "time is up with $left units not assimilated"; break; }
  # Listening sockets of the services and clients: 127.0.0.1 only.
  bad=$(ss -ltnpH 2>/dev/null | grep -E '"(apache2|boinc|mariadbd)"' | awk '$4 !~ /^127\.0\.0\.1:/ && $4 !~ /^\[::1\]:/')
  [ -n "$bad" ] && listen_faults+="$bad"$'\n'
  if [ -z "$suspended_task" ]; then
    # A task of client 1 that has reported progress is suspended with its project, then resumed.
    read -r name share < <(task_field 1 "fraction done" | awk '$2 > 0 && $2 < 0.95' | head -1)
    if [ -n "${name:-}" ]; then
      suspended_task=$name
      rpc 1 --project "$url" suspend
      log "client 1: project suspended with $name at fraction $share"
      sleep 4
      rpc 1 --get_tasks | grep -A12 "name: $name" | grep -E "active_task_state|suspended via GUI" | sed 's/^/    /'
      rpc 1 --project "$url" resume
      log "client 1: project resumed"
    fi
  fi
  if [ -z "$killed_task" ]; then
    # A task of client 2 that has recorded a checkpoint is cut off with its client, as by a crash
    # of the machine: the client and the task's processes killed at once (kill -9), then the
    # client started again: the task must continue from its checkpoint.
    read -r name cpu < <(task_field 2 "CPU time at last checkpoint" | awk '$2 > 0' | head -1)
    if [ -n "${name:-}" ] && task_field 2 "fraction done" | grep -q "^$name 0\."; then
      killed_task=$name
      slot_processes=$(for p in /proc/[0-9]*; do
        case "$(readlink "$p/cwd" 2>/dev/null)" in "$run/client2/slots/"*) echo "${p#/proc/}";; esac
      done)
      kill -9 "$(cat "$run/client2/client.pid")" $slot_processes
      wait "$(cat "$run/client2/client.pid")" 2>/dev/null
      log "client 2 and its tasks killed while $name ran (checkpoint at $cpu s of CPU)"
      sleep 2
      start_client 2
      log "client 2 started again"
    fi
  fi
  sleep 1
done
wall=$(( $(date +%s) - started_at ))

# --- 10. the checks ------------------------------------------------------------------------------
results=$(sql "select count(*) from result where server_state = 5")
invalid=$(sql "select count(*) from result where validate_state = 2")
faulty_host=$(sed -n 's:.*<hostid>\([0-9]*\)</hostid>.*:\1:p' "$run/client3/client_state.xml" | head -1)
log "units $units ($slices slices), results returned $results, invalid $invalid, wall time ${wall} s"

every_unit_valid_once() {
  local bad done_units
  bad=$(sql "select count(*) from workunit where canonical_resultid = 0 or assimilate_state <> 2 or error_mask <> 0")
  done_units=$(awk '$1 == "done" {print $2}' "$proot/valdrin/assimilated.txt" | sort)
  [ "$bad" = 0 ] && [ "$(sql "select count(*) from workunit")" = "$units" ] &&
    [ "$done_units" = "$(cut -d' ' -f1 "$run/units.txt" | sort)" ] &&
    [ -z "$(echo "$done_units" | uniq -d)" ]
}
check "every unit valid and assimilated once" every_unit_valid_once

ledger_agrees() {   # ledger_agrees DIRECT LEDGER LAST: every range 0 ... LAST agrees, none only in one
  local out
  out=$("$bin/tools/valdrin-digest" compare "$1" "$2") || { echo "$out" | grep -v "^range " | sed 's/^/    /'; return 1; }
  echo "$out" | sed 's/^/    /'
  echo "$out" | grep -q "^agree: $(($3 + 1)) " && echo "$out" | grep -q "^disagree: 0$" &&
    ! echo "$out" | grep -q -e "^only in " -e "^slices that do not cover"
}
for d in $classes; do
  last=$("$bin/valdrin" --help | tr ',' '\n' | sed -n "s/^ *$d: \([0-9]*\).*/\1/p" | head -1)
  mkdir -p "$run/direct$d"
  (cd "$run/direct$d" && "$bin/tools/valdrin-iqlist" --digits "$d" > /dev/null &&
    "$bin/valdrin" --quiet --threads 4 --digits "$d" 0 "$last" < /dev/null > console.txt)
  direct_cycles=$run/direct$d/output_korvat_d${d}_0-$last.txt
  direct_digest=$run/direct$d/digest_korvat_d${d}_0-$last.txt
  planned=$(grep -c "^valdrin_d${d}_" "$run/units.txt")
  sliced=$(grep -c "^valdrin_d${d}_.*_slice_" "$run/units.txt")
  check "the $d-digit class ran as the $planned units of valdrin-plan's plan ($sliced slices), at least 16" \
    test "$planned" -ge 16 -a "$planned" = "$(wc -l < "$run/plan_d$d.txt")"
  check "the $d-digit cycles of the grid equal those of valdrin --digits $d 0 $last" \
    "$grid_tool" same-cycles "$proot/valdrin/cycles_d$d.txt" "$direct_cycles"
  "$grid_tool" ledger "$proot/valdrin/ledger_d$d.txt" > "$run/ledger_d${d}_sorted.txt"
  check "valdrin-digest summary reports the $d-digit class complete" \
    "$bin/tools/valdrin-digest" summary --span 0 "$last" "$run/ledger_d${d}_sorted.txt"
  check "the $d-digit ledger, its slices put together, agrees with the digests of the direct run" \
    ledger_agrees "$direct_digest" "$run/ledger_d${d}_sorted.txt" "$last"
done

faulty_results_invalid_and_settled() {
  [ -n "$faulty_host" ] && [ "$invalid" -ge 1 ] || return 1
  # Every invalid result is the faulty host's; each of its units has two valid results from the
  # other hosts, the canonical one among them.
  [ "$(sql "select count(*) from result where validate_state = 2 and hostid <> $faulty_host")" = 0 ] &&
    [ "$(sql "select count(*) from result r join workunit w on r.workunitid = w.id
          where r.validate_state = 2 and (select count(*) from result v where v.workunitid = w.id
          and v.validate_state = 1 and v.hostid <> $faulty_host) < 2")" = 0 ] &&
    [ "$(sql "select count(*) from result where hostid = $faulty_host and validate_state = 1")" = 0 ]
}
check "the faulty host's results found invalid and their units settled by the third host" faulty_results_invalid_and_settled

result_valid() { [ -n "$1" ] && [ "$(sql "select validate_state from result where name = '$1'")" = 1 ]; }
resumed_and_valid() {
  result_valid "$1" && sql "select stderr_out from result where name = '$1'" | grep -q "continuing from the checkpoint"
}
check "a task suspended and resumed validates ($suspended_task)" result_valid "$suspended_task"
check "a task whose client was killed continues from its checkpoint and validates ($killed_task)" \
  resumed_and_valid "$killed_task"
check "nothing listened beyond 127.0.0.1" test -z "$listen_faults"

windows_version_offered() {
  # Both versions for 64-bit Windows in the database, each with its file's signature, and the
  # file the project's download URL serves the very .exe that was built.
  local signed path
  signed=$(sql "select v.xml_doc from app_version v join platform p on v.platformid = p.id
                where p.name = 'windows_x86_64' and v.deprecated = 0" | grep -c "<file_signature>")
  path=$(cd "$proot" && find download -name "$windows_file" | head -1)
  [ "$signed" = 2 ] && [ -n "$path" ] && curl -sf "http://127.0.0.1:$port/$project/$path" -o "$run/windows_download.exe" &&
    cmp -s "$run/windows_download.exe" "$windows_app"
}
if [ -n "$windows_app" ]; then
  check "the Windows edition is a signed app version (windows_x86_64, plain and mt) served for download" \
    windows_version_offered
fi

summary="units $units ($slices slices), results $results, invalid $invalid, wall time ${wall} s"
if [ "${#failures[@]}" -eq 0 ]; then
  echo "local grid test passed (${#checks[@]} checks: $(IFS=';'; echo "${checks[*]}")); $summary"
  exit 0
fi
echo "local grid test FAILED (${#failures[@]} of $(( ${#checks[@]} + ${#failures[@]} )) checks: $(IFS=';'; echo "${failures[*]}")); $summary"
exit 1
