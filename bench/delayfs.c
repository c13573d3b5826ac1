// A read-only FUSE file system that mirrors a folder and sleeps a fixed
// delay in every request that would be a round trip to a server: each
// getattr (the kernel's lookups and attribute reads alike), opendir,
// readdir and readlink. Entry and attribute caches are off, so every run
// of a tool pays for every request it makes, as on a share whose server
// must be asked. It counts the requests it serves, per kind.
//
//   delayfs SOURCE MOUNTPOINT [--delay-us N] [--threads N] [--stats FILE]
//
// Runs in the foreground until unmounted (fusermount3 -u MOUNTPOINT). On
// SIGUSR1 it writes the counts so far to FILE as "kind count" lines and
// starts counting from zero again; two more lines, "asleep_us" and
// "span_us", give the time all requests spent in their delay together and
// the time from the first request's start to the last one's end, so that
// their ratio is how many requests were waiting at once on average, and
// asleep_us over the count is what one request took. Readdir serves one kernel request per
// call (the listing is kept per open folder and handed out from the
// kernel's offset), so a large folder costs as many round trips as the
// kernel asks for. No readdirplus: a name's attributes are asked for on
// their own, as over SMB and by NFS servers that do not offer it.
//
// bench/latency builds and runs it; it needs libfuse3 (Debian: libfuse3-dev
// to build, fuse3 for fusermount3) and /dev/fuse.

#define FUSE_USE_VERSION FUSE_MAKE_VERSION(3, 12)

#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

enum { GETATTR, OPENDIR, READDIR, RELEASEDIR, READLINK, STATFS, OTHER, KINDS };
static const char *const kind_names[KINDS] = {"getattr", "opendir",  "readdir", "releasedir",
                                              "readlink", "statfs", "other"};

static const char *source;
static long delay_us;
static const char *stats_file;
static atomic_long counts[KINDS];
static atomic_long asleep_ns;              // summed over requests
static atomic_long first_ns = LONG_MAX;    // the first request's start
static atomic_long last_ns;                // the last one's end

static long now_ns(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000L + t.tv_nsec;
}

static void round_trip(int kind)
{
    atomic_fetch_add_explicit(&counts[kind], 1, memory_order_relaxed);
    const long start = now_ns();
    long first = atomic_load_explicit(&first_ns, memory_order_relaxed);
    while (start < first && !atomic_compare_exchange_weak(&first_ns, &first, start))
        ;
    if (delay_us > 0) {
        struct timespec t = {delay_us / 1000000, (delay_us % 1000000) * 1000};
        while (nanosleep(&t, &t) != 0 && errno == EINTR)
            ;
    }
    const long end = now_ns();
    atomic_fetch_add_explicit(&asleep_ns, end - start, memory_order_relaxed);
    long last = atomic_load_explicit(&last_ns, memory_order_relaxed);
    while (end > last && !atomic_compare_exchange_weak(&last_ns, &last, end))
        ;
}

static int real_path(const char *path, char *out)
{
    int n = snprintf(out, PATH_MAX, "%s%s", source, path);
    return n > 0 && n < PATH_MAX ? 0 : -ENAMETOOLONG;
}

static void *df_init(struct fuse_conn_info *conn, struct fuse_config *cfg)
{
    conn->want &= ~FUSE_CAP_READDIRPLUS;
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    cfg->use_ino = 1;
    return NULL;
}

static int df_getattr(const char *path, struct stat *st, struct fuse_file_info *fi)
{
    (void)fi;
    round_trip(GETATTR);
    char real[PATH_MAX];
    int r = real_path(path, real);
    if (r != 0)
        return r;
    return lstat(real, st) == 0 ? 0 : -errno;
}

static int df_readlink(const char *path, char *buf, size_t size)
{
    round_trip(READLINK);
    char real[PATH_MAX];
    int r = real_path(path, real);
    if (r != 0)
        return r;
    ssize_t n = readlink(real, buf, size - 1);
    if (n < 0)
        return -errno;
    buf[n] = 0;
    return 0;
}

// One open folder's listing, read whole at opendir.
struct listing {
    size_t count;
    char **names;
    unsigned char *types;
    ino_t *inodes; // a listing that says 0 is taken for a deleted entry
};

static void free_listing(struct listing *l)
{
    for (size_t i = 0; i < l->count; ++i)
        free(l->names[i]);
    free(l->names);
    free(l->types);
    free(l->inodes);
    free(l);
}

static int df_opendir(const char *path, struct fuse_file_info *fi)
{
    round_trip(OPENDIR);
    char real[PATH_MAX];
    int r = real_path(path, real);
    if (r != 0)
        return r;
    DIR *dir = opendir(real);
    if (!dir)
        return -errno;
    struct listing *l = calloc(1, sizeof *l);
    size_t capacity = 0;
    struct dirent *d;
    while (l && (d = readdir(dir))) {
        if (l->count == capacity) {
            capacity = capacity ? 2 * capacity : 64;
            char **names = realloc(l->names, capacity * sizeof *names);
            unsigned char *types = realloc(l->types, capacity);
            ino_t *inodes = realloc(l->inodes, capacity * sizeof *inodes);
            if (names)
                l->names = names;
            if (types)
                l->types = types;
            if (inodes)
                l->inodes = inodes;
            if (!names || !types || !inodes) {
                free_listing(l);
                l = NULL;
                break;
            }
        }
        l->names[l->count] = strdup(d->d_name);
        l->types[l->count] = d->d_type;
        l->inodes[l->count] = d->d_ino;
        ++l->count;
    }
    closedir(dir);
    if (!l)
        return -ENOMEM;
    fi->fh = (uint64_t)(uintptr_t)l;
    return 0;
}

static int df_readdir(const char *path, void *buf, fuse_fill_dir_t filler, off_t offset,
                      struct fuse_file_info *fi, enum fuse_readdir_flags flags)
{
    (void)path;
    (void)flags;
    round_trip(READDIR);
    struct listing *l = (struct listing *)(uintptr_t)fi->fh;
    for (size_t i = (size_t)offset; i < l->count; ++i) {
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_mode = (mode_t)l->types[i] << 12;
        st.st_ino = l->inodes[i];
        if (filler(buf, l->names[i], &st, (off_t)(i + 1), 0) != 0)
            break; // the kernel's buffer is full: the next request goes on from here
    }
    return 0;
}

static int df_releasedir(const char *path, struct fuse_file_info *fi)
{
    (void)path;
    atomic_fetch_add_explicit(&counts[RELEASEDIR], 1, memory_order_relaxed);
    free_listing((struct listing *)(uintptr_t)fi->fh);
    return 0;
}

static int df_statfs(const char *path, struct statvfs *st)
{
    (void)path;
    atomic_fetch_add_explicit(&counts[STATFS], 1, memory_order_relaxed);
    return statvfs(source, st) == 0 ? 0 : -errno;
}

static int df_open(const char *path, struct fuse_file_info *fi)
{
    (void)path;
    (void)fi;
    round_trip(OTHER);
    return -EACCES; // no tool here needs a file's contents
}

static const struct fuse_operations operations = {
    .getattr = df_getattr,
    .readlink = df_readlink,
    .open = df_open,
    .statfs = df_statfs,
    .opendir = df_opendir,
    .readdir = df_readdir,
    .releasedir = df_releasedir,
    .init = df_init,
};

static void write_stats(void)
{
    if (!stats_file)
        return;
    char temp[PATH_MAX];
    snprintf(temp, sizeof temp, "%s.tmp", stats_file);
    FILE *out = fopen(temp, "w");
    if (!out)
        return;
    for (int k = 0; k < KINDS; ++k)
        fprintf(out, "%s %ld\n", kind_names[k], atomic_exchange(&counts[k], 0));
    const long first = atomic_exchange(&first_ns, LONG_MAX);
    const long last = atomic_exchange(&last_ns, 0);
    fprintf(out, "asleep_us %ld\nspan_us %ld\n", atomic_exchange(&asleep_ns, 0) / 1000,
            last > first ? (last - first) / 1000 : 0);
    fclose(out);
    rename(temp, stats_file);
}

static void *stats_thread(void *arg)
{
    sigset_t *set = arg;
    for (;;) {
        int sig = 0;
        if (sigwait(set, &sig) == 0 && sig == SIGUSR1)
            write_stats();
    }
    return NULL;
}

static void usage(void)
{
    fprintf(stderr, "usage: delayfs SOURCE MOUNTPOINT [--delay-us N] [--threads N] [--stats FILE]\n");
    exit(2);
}

int main(int argc, char **argv)
{
    const char *mountpoint = NULL;
    int threads = 256;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--delay-us") == 0 && i + 1 < argc)
            delay_us = atol(argv[++i]);
        else if (strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            threads = atoi(argv[++i]);
        else if (strcmp(argv[i], "--stats") == 0 && i + 1 < argc)
            stats_file = argv[++i];
        else if (!source)
            source = argv[i];
        else if (!mountpoint)
            mountpoint = argv[i];
        else
            usage();
    }
    if (!source || !mountpoint || delay_us < 0 || threads < 1)
        usage();
    static char source_real[PATH_MAX];
    if (!realpath(source, source_real)) {
        perror(source);
        return 1;
    }
    source = source_real;

    // SIGUSR1 goes to the stats thread alone.
    static sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &set, NULL);
    pthread_t stats;
    pthread_create(&stats, NULL, stats_thread, &set);

    char *fuse_argv[] = {argv[0], "-o", "ro,fsname=delayfs,subtype=delayfs", NULL};
    struct fuse_args args = FUSE_ARGS_INIT(3, fuse_argv);
    struct fuse *fuse = fuse_new(&args, &operations, sizeof operations, NULL);
    if (!fuse)
        return 1;
    if (fuse_mount(fuse, mountpoint) != 0) {
        fuse_destroy(fuse);
        return 1;
    }
    fuse_set_signal_handlers(fuse_get_session(fuse));
    struct fuse_loop_config *config = fuse_loop_cfg_create();
    fuse_loop_cfg_set_max_threads(config, (unsigned)threads);
    fuse_loop_cfg_set_idle_threads(config, (unsigned)threads);
    const int result = fuse_loop_mt(fuse, config);
    fuse_loop_cfg_destroy(config);
    fuse_remove_signal_handlers(fuse_get_session(fuse));
    fuse_unmount(fuse);
    fuse_destroy(fuse);
    return result == 0 ? 0 : 1;
}
