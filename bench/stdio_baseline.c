/* The dialogue as it is usually written with C stdio, kept as the baseline
 * that the benchmark measures folvane against.  It follows folvane's choices
 * for short words and the end of input so that both write the same bytes. */
#include <stdio.h>
#include <string.h>

int main(void)
{
    static const char *const exit_words[] = {"exit", "EXIT", "quit", "QUIT", "end", "END"};
    char word[64];

    for (;;) {
        printf("Folvane\nEnter Upper Range: 978");
        memset(word, 0, sizeof word);
        if (scanf("%63s", word) != 1)
            return 0;
        for (size_t i = 0; i < sizeof exit_words / sizeof exit_words[0]; i++)
            if (strcmp(word, exit_words[i]) == 0)
                return 0;
        int sum = 0;
        for (int p = 0; p < 9; p++)
            sum += ((signed char)word[p] - 48) * (10 - p);
        int check = 11 - sum % 11;
        printf("ISBN=");
        for (int p = 0; p < 9; p++)
            printf("%d", (signed char)word[p] - 48);
        if (check == 10)
            printf("X\n\n");
        else if (check == 11)
            printf("0\n\n");
        else
            printf("%d\n\n", check);
    }
}
